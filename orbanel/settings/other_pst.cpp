#include "settings/other_pst.h"

#include "app/zandor_dlg.h"

COtherPst::COtherPst(const QString& caption, CZandorDlg* panel, int startPage)
    : CPropertySheet(caption, panel, startPage), m_pPanel(panel) {}

void COtherPst::OnSheetClosed() {
    if (m_pPanel) {
        m_pPanel->OnOtherSheetClosed();
    }
}
