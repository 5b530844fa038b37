#include "settings/property_sheet.h"

#include "common/dialog_units.h"
#include "settings/property_page.h"

#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The largest page of the sheets, in dialog units: an axis page's width, the SYSTEM INFO page's
// height.
constexpr int kPageWidth = 222;
constexpr int kPageHeight = 227;

}  // namespace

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
    // Every page takes the size of the largest, as the window is sized before most of them are
    // built: the window keeps its size as they come.
    page->setMinimumSize(DluX(this, kPageWidth), DluY(this, kPageHeight));
    m_pTabs->addTab(page, page->Caption());
}

void CPropertySheet::Prepare() {
    m_pTabs->setCurrentIndex(m_nStartPage);
    if (CPropertyPage* page = GetActivePage()) {
        page->EnsureControls();
    }
    ensurePolished();
    layout()->activate();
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
    // The pages behind are built while the program waits for the operator, so that a click on
    // their tab finds them ready; none of this reads the head.
    QTimer::singleShot(0, this, &CPropertySheet::BuildNextPage);
    return true;
}

void CPropertySheet::BuildNextPage() {
    if (m_bClosed) {
        return;
    }
    for (int index = 0; index < m_pTabs->count(); ++index) {
        CPropertyPage* page = GetPage(index);
        if (page != nullptr && !page->HasControls()) {
            page->EnsureControls();
            // Polished and laid out at the size it will show at, so that its tab only shows it.
            if (const QWidget* front = m_pTabs->currentWidget(); front != nullptr) {
                page->setGeometry(front->geometry());
            }
            page->ensurePolished();
            if (QLayout* layout = page->layout()) {
                layout->activate();
            }
            QTimer::singleShot(0, this, &CPropertySheet::BuildNextPage);
            return;
        }
    }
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
