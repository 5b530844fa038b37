// The SYSTEM INFO page: software versions of this program and of the head's boards, the head's
// unit ID, its infrared remote control, and the return to its initial settings.
#pragma once

#include "settings/property_page.h"

class QLabel;
class QLineEdit;
class QRadioButton;

enum : int {
    IDC_SYSINFO_SET_INITIAL = 1035,
    IDC_SYSINFO_MAIN_VERSION = 1048,
    IDC_SYSINFO_PAN_VERSION = 1049,
    IDC_SYSINFO_CONTROL_VERSION = 1050,
    IDC_SYSINFO_TILT_VERSION = 1051,
    IDC_SYSINFO_UNIT_ID = 1052,
    IDC_SYSINFO_SET_ID = 1053,
    IDC_SYSINFO_SET_IR = 1054,
    IDC_SYSINFO_IR_ON = 1063,
    IDC_SYSINFO_IR_OFF = 1064,
};

// This program's own version, as the page shows it.
inline constexpr char kControlVersion[] = "1.3";

class CSysinfoPpg : public CPropertyPage {
    Q_OBJECT

  public:
    CSysinfoPpg();

  protected:
    void CreateControls() override;
    void OnInitDialog() override;

  private:
    void OnSetId();
    void OnSetIr();
    void OnSetInitial();

    QLabel* m_pMainVersion = nullptr;
    QLabel* m_pPanVersion = nullptr;
    QLabel* m_pTiltVersion = nullptr;
    QLineEdit* m_pUnitId = nullptr;
    QRadioButton* m_pIrOn = nullptr;
    QRadioButton* m_pIrOff = nullptr;
};
