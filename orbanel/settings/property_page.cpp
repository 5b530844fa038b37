#include "settings/property_page.h"

CPropertyPage::CPropertyPage(int templateId, const QString& caption)
    : m_nTemplateId(templateId), m_strCaption(caption) {}

void CPropertyPage::EnsureControls() {
    if (m_bControls) {
        return;
    }
    m_bControls = true;
    CreateControls();
}

void CPropertyPage::Activate() {
    EnsureControls();
    if (m_bInitialised) {
        return;
    }
    m_bInitialised = true;
    OnInitDialog();
}

void CPropertyPage::setVisible(bool visible) {
    // Built while still hidden, so the controls are shown with the page.
    if (visible) {
        EnsureControls();
    }
    QWidget::setVisible(visible);
}
