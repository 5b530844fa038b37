/*
 * Drives one axis page from its table: the controls are built first, then filled from the head,
 * and each SET button writes its own group back. CreateControls has to run before OnInitDialog,
 * which uses the control pointers and the loaded profiles. The speed lists hold profile numbers,
 * while the head holds three rows of drive values, so the page translates in both directions
 * through m_profiles. Each button handler first asks whether another command is waiting, and
 * writes nothing if it is refused.
 */
#include "settings/axis_ppg.h"

#include "common/control_id.h"
#include "common/decimal_text.h"
#include "common/dialog_units.h"
#include "common/message_box.h"
#include "common/param_memory.h"
#include "settings/digit_edit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Room for a range of three digits and a sign, in dialog units.
constexpr int kRangeFieldWidth = 32;

QRadioButton* AddRadio(QWidget* parent, int id, const QString& caption) {
    auto* radio = new QRadioButton(caption, parent);
    SetControlId(radio, id);
    return radio;
}

// SPEED 1 to SPEED 20.
const QStringList& ProfileEntries() {
    // Built on the first call and shared afterwards. Entry 0 is SPEED 1, and this zero-based index
    // is what the speed lists exchange with SpeedRowsFor and MatchSpeedProfiles.
    static const QStringList entries = [] {
        QStringList list;
        for (int profile = 1; profile <= kSpeedProfileCount; ++profile) {
            list.append(QString::asprintf("SPEED %d", profile));
        }
        return list;
    }();
    return entries;
}

// The whole row, or nothing: bytes of a failed read are not the head's.
bool ReadRow(const MemRegion& region, SpeedRow& row) {
    const MemRead read = ReadRegion(region);
    if (!read.ok()) {
        return false;
    }
    // The count comes from the row, so the region has to be at least as long as the row. On a
    // failed read the row is left untouched.
    std::copy_n(read.bytes.begin(), row.size(), row.begin());
    return true;
}

}  // namespace

// The table is kept by reference and must outlive the page; the PAN and TILT tables are global
// constants. Controls and profiles do not exist until CreateControls runs.
CAxisPpg::CAxisPpg(const QString& profileFile, const AxisPageTable& axis)
    : CPropertyPage(axis.templateId, QString::fromLatin1(axis.caption)),
      m_strProfileFile(profileFile),
      m_axis(axis) {}

void CAxisPpg::CreateControls() {
    auto* layout = new QVBoxLayout(this);

    auto* encoder = new QGroupBox(QStringLiteral("ROTARY ENCODER"), this);
    auto* encoderRow = new QHBoxLayout(encoder);
    m_pEncoderOn = AddRadio(encoder, IDC_AXIS_ENCODER_ON, QStringLiteral("ON"));
    m_pEncoderOff = AddRadio(encoder, IDC_AXIS_ENCODER_OFF, QStringLiteral("OFF"));
    encoderRow->addWidget(m_pEncoderOn);
    encoderRow->addWidget(m_pEncoderOff);
    encoderRow->addStretch();
    auto* encoderSet = AddPushButton(encoder, IDC_AXIS_ENCODER_SET, QStringLiteral("SET"));
    encoderRow->addWidget(encoderSet);
    layout->addWidget(encoder);

    auto* range = new QGroupBox(QStringLiteral("RANGE(ANGLE)"), this);
    auto* rangeRow = new QHBoxLayout(range);
    m_pRange = CreateDigitEdit(range, IDC_AXIS_RANGE);
    m_pRange->setFixedWidth(DluX(this, kRangeFieldWidth));
    m_pRange->setAlignment(Qt::AlignRight);
    // The field for the lower end is for display only. OnRangeSet takes that end from the table
    // and reads nothing but m_pRange.
    if (m_axis.lowerEndDegrees == 0) {
        rangeRow->addWidget(new QLabel(QStringLiteral("±"), range));
    } else {
        auto* lowerEnd = new QLineEdit(QString::number(m_axis.lowerEndDegrees), range);
        SetControlId(lowerEnd, IDC_AXIS_RANGE_LOWER_END);
        lowerEnd->setFixedWidth(DluX(this, kRangeFieldWidth));
        lowerEnd->setAlignment(Qt::AlignRight);
        lowerEnd->setEnabled(false);
        rangeRow->addWidget(lowerEnd);
        rangeRow->addWidget(new QLabel(QStringLiteral("～"), range));
    }
    rangeRow->addWidget(m_pRange);
    rangeRow->addStretch();
    auto* rangeSet = AddPushButton(range, IDC_AXIS_RANGE_SET, QStringLiteral("SET"));
    rangeRow->addWidget(rangeSet);
    layout->addWidget(range);

    auto* speed = new QGroupBox(QStringLiteral("SPPED"), this);
    auto* speedGrid = new QGridLayout(speed);
    for (int level = 1; level <= kSpeedLevelCount; ++level) {
        auto* list = new QComboBox(speed);
        // The four lists take 1054 to 1057, directly below the SET button's 1058, so a fifth level
        // would collide with it.
        SetControlId(list, IDC_AXIS_SPEED_LEVEL1 + level - 1);
        list->setMinimumContentsLength(9);
        // As high as a drop-down list of the dialog templates (14 units): the style's own
        // height leaves a large font's text a pixel short.
        list->setMinimumHeight(DluY(this, 14));
        // The entries are the same on every page and never change: one insertion each, made
        // while the page is built rather than while the operator waits for the head's values.
        list->addItems(ProfileEntries());
        m_pSpeedList[static_cast<size_t>(level - 1)] = list;
        // Two levels share a row, each with a label and a list beside it: level 3 lands in row 1,
        // columns 0 and 1, and level 4 in row 1, columns 2 and 3.
        const int row = (level - 1) / 2;
        const int column = 2 * ((level - 1) % 2);
        speedGrid->addWidget(new QLabel(QStringLiteral("BUTTON %1").arg(level), speed), row,
                             column);
        speedGrid->addWidget(list, row, column + 1);
    }
    auto* speedButtons = new QHBoxLayout;
    speedButtons->addStretch();
    auto* speedSet = AddPushButton(speed, IDC_AXIS_SPEED_SET, QStringLiteral("SET"));
    auto* speedInitialize =
        AddPushButton(speed, IDC_AXIS_SPEED_INITIALIZE, QStringLiteral("INITIALIZE"));
    speedButtons->addWidget(speedSet);
    speedButtons->addWidget(speedInitialize);
    // Row 2 is the first one free below four levels, and the buttons span all four columns. More
    // levels would need this row moved.
    speedGrid->addLayout(speedButtons, 2, 0, 1, 4);
    layout->addWidget(speed);

    // Torque up is set at the factory: the controls are there, but never shown.
    auto* torqueUp = new QGroupBox(QStringLiteral("TORQUE UP"), this);
    auto* torqueRow = new QHBoxLayout(torqueUp);
    // These identifiers come from the table because 1046 is the ON button on the PAN page but the
    // lower-end field on the TILT page, whose ON button is therefore 1047.
    m_pTorqueUpOn = AddRadio(torqueUp, m_axis.torqueUpOnId, QStringLiteral("ON"));
    m_pTorqueUpOff = AddRadio(torqueUp, m_axis.torqueUpOffId, QStringLiteral("OFF"));
    torqueRow->addWidget(m_pTorqueUpOn);
    torqueRow->addWidget(m_pTorqueUpOff);
    auto* torqueUpSet = AddPushButton(torqueUp, IDC_AXIS_TORQUE_UP_SET, QStringLiteral("SET"));
    torqueRow->addWidget(torqueUpSet);
    torqueUp->hide();
    layout->addWidget(torqueUp);
    layout->addStretch();

    connect(encoderSet, &QPushButton::clicked, this, &CAxisPpg::OnEncoderSet);
    connect(rangeSet, &QPushButton::clicked, this, &CAxisPpg::OnRangeSet);
    connect(speedSet, &QPushButton::clicked, this, &CAxisPpg::OnSpeedSet);
    connect(speedInitialize, &QPushButton::clicked, this, &CAxisPpg::OnSpeedInitialize);
    connect(torqueUpSet, &QPushButton::clicked, this, &CAxisPpg::OnTorqueUpSet);

    // Read with the page's controls, while the operator has not asked for it yet (the sheet
    // builds its pages behind in its idle turns), not when the page first shows.
    m_profiles =
        LoadSpeedProfiles(m_strProfileFile, m_axis.profileSections, m_axis.profileDefaults);
}

// Fills the page from the head. Each region is read and tested on its own, so one failed read does
// not keep the other groups from being shown.
void CAxisPpg::OnInitDialog() {
    // A switch or range the head did not send stays unselected or empty rather than showing a
    // value the head never had.
    if (const MemRead encoder = ReadRegion(m_axis.encoder); encoder.ok()) {
        (DecodeSwitch(encoder.bytes[0]) ? m_pEncoderOn : m_pEncoderOff)->setChecked(true);
    }
    if (const MemRead torqueUp = ReadRegion(m_axis.torqueUp); torqueUp.ok()) {
        (DecodeSwitch(torqueUp.bytes[0]) ? m_pTorqueUpOn : m_pTorqueUpOff)->setChecked(true);
    }
    if (const MemRead range = ReadRegion(m_axis.rangeLimit); range.ok()) {
        // A TILT count of 0 is shown as -5. Text set from code is not blocked by the field's
        // validator, which then lets this minus stay while the digits are edited.
        m_pRange->setText(QString::number(RangeDegreesFor(m_axis, DecodeUnsigned(range.bytes))));
    }

    // Every list starts at SPEED 1, so a level has a definite selection even if the head cannot be
    // read or no profile matches it.
    for (QComboBox* list : m_pSpeedList) {
        list->setCurrentIndex(0);
    }
    MatchHeadSpeedTable();
}

// Works back from the drive values in the head to profile numbers. All three rows are needed for a
// match, so if one read fails the remaining reads are skipped and no list changes.
void CAxisPpg::MatchHeadSpeedTable() {
    const SpeedTableRegions& table = m_axis.speedTable;
    SpeedRows rows{};
    if (!ReadRow(table.pps, rows.pps) || !ReadRow(table.mod, rows.mod) ||
        !ReadRow(table.cur, rows.cur)) {
        return;
    }
    const auto matched = MatchSpeedProfiles(m_profiles, rows);
    for (size_t k = 0; k < matched.size(); ++k) {
        // A negative index means that no profile fits this level, and its list keeps the selection
        // it had.
        if (matched[k] >= 0) {
            m_pSpeedList[k]->setCurrentIndex(matched[k]);
        }
    }
}

void CAxisPpg::OnEncoderSet() {
    if (RefusedWhileAnotherWaits(this)) {
        return;
    }
    const int result = MemWrite().Switch(m_axis.encoder, m_pEncoderOn->isChecked()).Commit();
    ShowOutcome(this, result, QStringLiteral("SET ROTARY ENCODER."));
}

// Checks the typed upper limit, converts it to counts and stores it. Text that yields no number
// and a number out of range get different messages, and neither writes anything.
void CAxisPpg::OnRangeSet() {
    if (RefusedWhileAnotherWaits(this)) {
        return;
    }
    const QString text = m_pRange->text().left(255);
    const auto number = ReadDecimal(text, DecimalForm::Whole);
    if (!number) {
        ShowMessage(this, QStringLiteral("INPUT MAX VALUE"));
        return;
    }
    // A minus can only be left over from the TILT page's own "-5"; a limit below the lower end
    // is as impossible as one above the top.
    const int64_t degrees = number->Clamped64();
    // The comparison is made in 64 bits, before the value is narrowed to int, so a very long entry
    // cannot wrap round into the permitted range. PAN accepts 0 to 170, TILT -5 to 88.
    if (degrees > m_axis.maxDegrees || degrees < m_axis.lowerEndDegrees) {
        ShowMessage(this, QString::fromLatin1(m_axis.rangeTooLargeMessage));
        return;
    }
    const uint32_t counts = RangeCountsFor(m_axis, static_cast<int>(degrees));
    MemWrite write;
    write.Unsigned(m_axis.rangeLimit, counts);
    // The copy joins the same MemWrite, so both regions get the same count under a single Commit
    // and a single result. TILT has no copy and writes one region.
    if (m_axis.rangeLimitCopy.length > 0) {
        write.Unsigned(m_axis.rangeLimitCopy, counts);
    }
    ShowOutcome(this, write.Commit(), QString::fromLatin1(m_axis.rangeSetMessage));
}

// Collects the profile index of each level, then lets SpeedRowsFor turn the four choices into one
// row per drive parameter. The three rows go out in one Commit, because a level's values are
// spread over all of them.
void CAxisPpg::OnSpeedSet() {
    if (RefusedWhileAnotherWaits(this)) {
        return;
    }
    std::array<int, kSpeedLevelCount> selected{};
    for (size_t k = 0; k < selected.size(); ++k) {
        selected[k] = m_pSpeedList[k]->currentIndex();
    }
    const SpeedRows rows = SpeedRowsFor(m_profiles, selected);
    const SpeedTableRegions& table = m_axis.speedTable;
    const int result = MemWrite()
                           .Bytes(table.pps, rows.pps)
                           .Bytes(table.mod, rows.mod)
                           .Bytes(table.cur, rows.cur)
                           .Commit();
    ShowOutcome(this, result, QString::fromLatin1(m_axis.speedSetMessage));
}

// Stores the table's fixed starting values, whatever the lists show. It handles the result itself
// instead of calling ShowOutcome, because the lists must be matched again between a successful
// write and its message.
void CAxisPpg::OnSpeedInitialize() {
    if (RefusedWhileAnotherWaits(this)) {
        return;
    }
    const SpeedTableRegions& table = m_axis.speedTable;
    const SpeedRows& rows = m_axis.initialSpeeds;
    const int result = MemWrite()
                           .Bytes(table.pps, rows.pps)
                           .Bytes(table.mod, rows.mod)
                           .Bytes(table.cur, rows.cur)
                           .Commit();
    if (result != 0) {
        ShowCommunicationError(this);
        return;
    }
    // The rows are read back from the head rather than taken from initialSpeeds, so the lists
    // follow what it now reports.
    MatchHeadSpeedTable();
    ShowMessage(this, QString::fromLatin1(m_axis.speedInitialisedMessage));
}

// Works as OnEncoderSet does, on the torque-up region. Its button sits in the hidden group, but
// the connection is made on both pages.
void CAxisPpg::OnTorqueUpSet() {
    if (RefusedWhileAnotherWaits(this)) {
        return;
    }
    const int result = MemWrite().Switch(m_axis.torqueUp, m_pTorqueUpOn->isChecked()).Commit();
    ShowOutcome(this, result, QStringLiteral("SET TORQUE UP."));
}
