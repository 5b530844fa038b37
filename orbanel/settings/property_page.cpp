#include "settings/property_page.h"

CPropertyPage::CPropertyPage(int templateId, const QString& caption)
    : m_nTemplateId(templateId), m_strCaption(caption) {}

void CPropertyPage::Activate() {
    if (m_bInitialised) {
        return;
    }
    m_bInitialised = true;
    OnInitDialog();
}
