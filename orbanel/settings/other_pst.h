// The OTHER SETTING sheet: NETWORK, PAN, TILT and SYSTEM INFO pages over the head's set-up. The
// panel opens at most one; when its window is closed the panel is told, so it can take back its
// OTHER button and re-read what the pages may have changed in the head.
#pragma once

#include "settings/property_sheet.h"

#include <QPointer>

class CZandorDlg;

class COtherPst : public CPropertySheet {
    Q_OBJECT

  public:
    COtherPst(const QString& caption, CZandorDlg* panel, int startPage = 0);

  protected:
    void OnSheetClosed() override;

  private:
    QPointer<CZandorDlg> m_pPanel;
};
