// The page that sets up one motor axis in the head: rotary encoder, range of travel, the drive
// parameters of the four speed levels (chosen from the speed profiles in rimso.ini), and a
// torque-up switch whose controls stay hidden. The PAN and TILT pages are this page with their
// own table.
#pragma once

#include "settings/axis_page_table.h"
#include "settings/property_page.h"
#include "settings/speed_profiles.h"

#include <array>

class QComboBox;
class QLineEdit;
class QRadioButton;

// Control identifiers shared by both axis pages. The torque-up buttons are numbered by each page's
// table (axis_page_table.h); the lower-end field is the TILT page's alone, as its table asks for
// it.
enum : int {
    IDC_AXIS_ENCODER_SET = 1029,
    IDC_AXIS_RANGE_SET = 1030,
    IDC_AXIS_TORQUE_UP_SET = 1031,
    IDC_AXIS_ENCODER_ON = 1043,
    IDC_AXIS_ENCODER_OFF = 1044,
    IDC_AXIS_RANGE = 1045,
    IDC_AXIS_RANGE_LOWER_END = 1046,
    IDC_AXIS_SPEED_LEVEL1 = 1054,  // levels 2 to 4 follow
    IDC_AXIS_SPEED_SET = 1058,
    IDC_AXIS_SPEED_INITIALIZE = 1059,
};

class CAxisPpg : public CPropertyPage {
    Q_OBJECT

  public:
    // `profileFile` is the rimso.ini the speed profiles are read from.
    CAxisPpg(const QString& profileFile, const AxisPageTable& axis);

    // The profiles read from rimso.ini when the page was built.
    const SpeedProfileTable& SpeedProfiles() const { return m_profiles; }

  protected:
    void CreateControls() override;
    void OnInitDialog() override;

  private:
    // Selects, for each level, the profile that the head's speed table holds.
    void MatchHeadSpeedTable();

    void OnEncoderSet();
    void OnRangeSet();
    void OnSpeedSet();
    void OnSpeedInitialize();
    void OnTorqueUpSet();

    QString m_strProfileFile;
    const AxisPageTable& m_axis;
    SpeedProfileTable m_profiles{};

    QRadioButton* m_pEncoderOn = nullptr;
    QRadioButton* m_pEncoderOff = nullptr;
    QLineEdit* m_pRange = nullptr;
    std::array<QComboBox*, kSpeedLevelCount> m_pSpeedList{};
    QRadioButton* m_pTorqueUpOn = nullptr;
    QRadioButton* m_pTorqueUpOff = nullptr;
};
