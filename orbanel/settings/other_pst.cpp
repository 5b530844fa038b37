/*
 * Turns the base sheet's closing hook into a signal for the owner.
 */
#include "settings/other_pst.h"

COtherPst::COtherPst(const QString& caption, QWidget* parentWindow, int startPage)
    : CPropertySheet(caption, parentWindow, startPage) {}

void COtherPst::OnSheetClosed() {
    emit sheetClosed();
}
