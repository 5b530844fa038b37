// The PAN and TILT pages of the OTHER SETTING sheet.
#pragma once

#include "settings/axis_page_table.h"
#include "settings/axis_ppg.h"

class CPanPpg : public CAxisPpg {
  public:
    explicit CPanPpg(CZandorDlg* panel) : CAxisPpg(panel, kPanPageTable) {}
};

class CTiltPpg : public CAxisPpg {
  public:
    explicit CTiltPpg(CZandorDlg* panel) : CAxisPpg(panel, kTiltPageTable) {}
};
