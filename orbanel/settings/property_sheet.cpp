#include "settings/property_sheet.h"

#include "settings/property_page.h"

#include <QTabWidget>
#include <QVBoxLayout>

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parentWindow, int startPage)
    : QDialog(parentWindow), m_nStartPage(startPage) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_pTabs = new QTabWidget(this);
    layout->addWidget(m_pTabs);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    m_pTabs->addTab(page, page->Caption());
}

bool CPropertySheet::Create() {
    if (m_bCreated) {
        return false;
    }
    m_bCreated = true;
    m_pTabs->setCurrentIndex(m_nStartPage);
    // Connected only now: adding the first tab already changes the current index, and a page
    // must not read the head before the window exists.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (CPropertyPage* page = GetPage(index)) {
            page->Activate();
        }
    });
    show();
    if (CPropertyPage* page = GetActivePage()) {
        page->Activate();
    }
    return true;
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    // The tab widget is the one list of pages: a page deleted elsewhere has left it already.
    return qobject_cast<CPropertyPage*>(m_pTabs->widget(index));
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return GetPage(m_pTabs->currentIndex());
}

void CPropertySheet::done(int result) {
    // The close box and Escape both end here, so the owner hears of every close exactly once.
    QDialog::done(result);
    if (!m_bClosed) {
        m_bClosed = true;
        // Pages that go with the window must not be initialised on their way out.
        disconnect(m_pTabs, &QTabWidget::currentChanged, this, nullptr);
        OnSheetClosed();
    }
}
