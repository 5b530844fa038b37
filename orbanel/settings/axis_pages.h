// The PAN and TILT pages of the OTHER SETTING sheet.
#pragma once

#include "settings/axis_page_table.h"
#include "settings/axis_ppg.h"

class CPanPpg : public CAxisPpg {
  public:
    explicit CPanPpg(const QString& profileFile) : CAxisPpg(profileFile, kPanPageTable) {}
};

class CTiltPpg : public CAxisPpg {
  public:
    explicit CTiltPpg(const QString& profileFile) : CAxisPpg(profileFile, kTiltPageTable) {}
};
