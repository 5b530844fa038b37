// The OTHER SETTING sheet: NETWORK, PAN, TILT and SYSTEM INFO pages over the head's set-up. When
// its window is closed it says so, so that its owner can take back its OTHER button and re-read
// what the pages may have changed in the head.
#pragma once

#include "settings/property_sheet.h"

class COtherPst : public CPropertySheet {
    Q_OBJECT

  public:
    COtherPst(const QString& caption, QWidget* parentWindow, int startPage = 0);

  signals:
    // The window is gone, once per sheet; the sheet deletes itself right after.
    void sheetClosed();

  protected:
    void OnSheetClosed() override;
};
