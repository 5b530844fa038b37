#include "app/zandor_dlg.h"

#include "app/about_dlg.h"
#include "app/arrow_bitmaps.h"
#include "app/control_names.h"
#include "app/pad_hold.h"
#include "app/panel_keys.h"
#include "app/preset_caption.h"
#include "app/preset_grid.h"
#include "app/pt_button.h"
#include "app/selport_dlg.h"
#include "app/setting_group.h"
#include "app/speed_slider.h"
#include "app/zandor_icon.h"
#include "common/control_id.h"
#include "common/dialog_units.h"
#include "common/head_call.h"
#include "common/head_name.h"
#include "common/message_box.h"
#include "common/modal_dialog.h"
#include "common/param_memory.h"
#include "common/program_folder.h"
#include "common/settings_file.h"

#include <velomux.h>

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScopedPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kSysCommandAbout = 0x10;

// The pad in the order its buttons are set up, with the arrow each shows.
struct PadPlace {
    int id;
    PadArrow arrow;
    int x;
    int y;
};
constexpr std::array<PadPlace, 8> kPad{{
    {IDC_PAD_UP, PadArrow::Up, 46, 166},
    {IDC_PAD_UP_RIGHT, PadArrow::UpRight, 85, 166},
    {IDC_PAD_UP_LEFT, PadArrow::UpLeft, 7, 166},
    {IDC_PAD_DOWN, PadArrow::Down, 46, 224},
    {IDC_PAD_DOWN_RIGHT, PadArrow::DownRight, 85, 224},
    {IDC_PAD_DOWN_LEFT, PadArrow::DownLeft, 7, 224},
    {IDC_PAD_RIGHT, PadArrow::Right, 85, 195},
    {IDC_PAD_LEFT, PadArrow::Left, 7, 195},
}};

}  // namespace

CZandorDlg::CZandorDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Zandor"));
    QFont panelFont = font();
    panelFont.setPointSize(9);
    setFont(panelFont);
    setFixedSize(DluX(this, 334), DluY(this, 269));
    CreateControls();
    OnInitDialog();
}

CZandorDlg::~CZandorDlg() = default;

QPushButton* CZandorDlg::AddButton(int id, const QString& caption, int x, int y, int width,
                                   int height) {
    auto* button = new QPushButton(caption, this);
    SetControlId(button, id);
    PlaceControl(button, x, y, width, height);
    return button;
}

void CZandorDlg::CreateControls() {
    QPushButton* connectButton = AddButton(IDC_CONNECT, QStringLiteral("CONNECT"), 7, 7, 50, 25);
    QPushButton* disconnect =
        AddButton(IDC_DISCONNECT, QStringLiteral("DISCONNECT"), 109, 7, 50, 25);

    // The preset buttons sit on the marker's pixel grid, so that the four 3-pixel bars frame
    // each of them exactly.
    for (int n = 1; n <= kPresetCount; ++n) {
        auto* button = new QPushButton(QString::number(n), this);
        SetControlId(button, kPresetButtonIds[static_cast<size_t>(n - 1)]);
        button->setGeometry(PresetButtonRect(DialogUnits(this), n));
        button->setEnabled(false);
        NamePresetButton(button, n, QString());
        connect(button, &QPushButton::clicked, this, [this, n] { OnPresetButton(n); });
    }

    QPushButton* home = AddButton(IDC_HOME, QStringLiteral("HOME"), 46, 195, 34, 25);
    QPushButton* autoPilotRun =
        AddButton(IDC_AUTO_PILOT_RUN, QStringLiteral("AUTO\nPILOT"), 124, 166, 35, 25);
    QPushButton* reset = AddButton(IDC_RESET, QStringLiteral("RESET"), 124, 224, 35, 25);
    for (QPushButton* button : {disconnect, home, autoPilotRun, reset}) {
        button->setEnabled(false);
    }

    m_sliderPanSpeed = new CSpeedSlider(this);
    SetControlId(m_sliderPanSpeed, IDC_PAN_SPEED);
    PlaceControl(m_sliderPanSpeed, 233, 33, 87, 19);
    m_sliderTiltSpeed = new CSpeedSlider(this);
    SetControlId(m_sliderTiltSpeed, IDC_TILT_SPEED);
    PlaceControl(m_sliderTiltSpeed, 233, 78, 87, 20);
    for (CSpeedSlider* slider : {m_sliderPanSpeed, m_sliderTiltSpeed}) {
        slider->setEnabled(false);
    }
    auto addLabel = [this](const QString& text, int x, int y, int width) {
        auto* label = new QLabel(text, this);
        PlaceControl(label, x, y, width, 8);
        return label;
    };
    addLabel(QStringLiteral("PAN SPEED"), 193, 39, 40);
    addLabel(QStringLiteral("TILT SPEED"), 193, 84, 40);
    constexpr std::array<int, 4> kTickX{240, 264, 287, 311};
    for (int level = 1; level <= 4; ++level) {
        addLabel(QString::number(level), kTickX[static_cast<size_t>(level - 1)], 59, 8);
        addLabel(QString::number(level), kTickX[static_cast<size_t>(level - 1)], 102, 8);
    }

    m_pSynchronize = new QCheckBox(QStringLiteral("PAN-TILT SYNCHRONIZE"), this);
    SetControlId(m_pSynchronize, IDC_SYNCHRONIZE);
    PlaceControl(m_pSynchronize, 194, 125, 110, 10);
    m_pSynchronize->setEnabled(false);

    auto* group = new CSettingGroup(QStringLiteral("SETTING"), this);
    PlaceControl(group, 191, 147, 136, 80);
    QPushButton* preset = AddButton(IDC_PRESET, QStringLiteral("PRESET"), 202, 160, 50, 25);
    QPushButton* autoPilot =
        AddButton(IDC_AUTO_PILOT, QStringLiteral("AUTO PILOT"), 266, 160, 50, 25);
    QPushButton* joystick = AddButton(IDC_JOYSTICK, QStringLiteral("JOY STICK"), 202, 190, 50, 25);
    QPushButton* other = AddButton(IDC_OTHER, QStringLiteral("OTHER"), 266, 190, 50, 25);
    for (QPushButton* button : {preset, autoPilot, joystick, other}) {
        button->setEnabled(false);
    }
    QPushButton* exit = AddButton(IDC_EXIT, QStringLiteral("EXIT"), 277, 237, 50, 25);

    m_pLinkStatus = new QLabel(this);
    m_pLinkStatus->setObjectName(QStringLiteral("linkStatus"));
    // Red and bold through the palette and the font: a style sheet would bring a style of its
    // own into the window, a cost every start of the program pays.
    QPalette notice = m_pLinkStatus->palette();
    notice.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    m_pLinkStatus->setPalette(notice);
    QFont bold = m_pLinkStatus->font();
    bold.setBold(true);
    m_pLinkStatus->setFont(bold);
    m_pLinkStatus->setAlignment(Qt::AlignCenter);
    PlaceControl(m_pLinkStatus, 164, 240, 108, 12);

    // The marker: four pictures of one red bitmap, each cut to its bar.
    m_bmpMarker = QPixmap(PresetMarkerSize(DialogUnits(this)));
    m_bmpMarker.fill(Qt::red);
    constexpr std::array<int, 4> kMarkerIds{IDC_MARKER_TOP, IDC_MARKER_BOTTOM, IDC_MARKER_LEFT,
                                            IDC_MARKER_RIGHT};
    constexpr std::array<int, 4> kMarkerX{164, 207, 247, 289};
    for (size_t i = 0; i < m_pMarkerBar.size(); ++i) {
        auto* bar = new QLabel(this);
        SetControlId(bar, kMarkerIds[i]);
        bar->setPixmap(m_bmpMarker);
        bar->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        PlaceControl(bar, kMarkerX[i], 7, 38, 29);
        bar->hide();
        m_pMarkerBar[i] = bar;
    }

    connect(connectButton, &QPushButton::clicked, this, &CZandorDlg::OnConnect);
    connect(disconnect, &QPushButton::clicked, this, &CZandorDlg::OnDisconnect);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_sliderPanSpeed, &CSpeedSlider::levelChosen, this, &CZandorDlg::OnPanSpeedChosen);
    connect(m_sliderTiltSpeed, &CSpeedSlider::levelChosen, this, &CZandorDlg::OnTiltSpeedChosen);
    connect(home, &QPushButton::clicked, this, &CZandorDlg::OnHome);
    connect(autoPilotRun, &QPushButton::clicked, this, &CZandorDlg::OnAutoPilotRun);
    connect(reset, &QPushButton::clicked, this, &CZandorDlg::OnReset);
    connect(m_pSynchronize, &QCheckBox::clicked, this, &CZandorDlg::OnSynchronize);
    connect(preset, &QPushButton::clicked, this, &CZandorDlg::OnPreset);
    connect(autoPilot, &QPushButton::clicked, this, &CZandorDlg::OnAutoPilot);
    connect(other, &QPushButton::clicked, this, &CZandorDlg::OnOther);
    connect(joystick, &QPushButton::clicked, this, &CZandorDlg::OnJoystick);
    connect(&m_joystick, &CJoystick::commandsDecided, this, &CZandorDlg::SendJoyCommands);
    m_joyStartTimer.setSingleShot(true);
    connect(&m_joyStartTimer, &QTimer::timeout, this, &CZandorDlg::StartJoystick);
}

void CZandorDlg::OnInitDialog() {
    // The version entry that the window's system menu carries elsewhere is offered as the
    // panel's context menu.
    auto* about = new QAction(QString::fromUtf8("バージョン情報 Zandor(&A)..."), this);
    connect(about, &QAction::triggered, this, [this] { OnSysCommand(kSysCommandAbout); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    setWindowIcon(MakeZandorIcon());
    setWindowTitle(TitleWithHeadName(QString::fromLatin1(kAppName)));
    m_strAppDir = ProgramFolder();
    EnsureSettingsFolder();

    m_pPadHold = new CPadHold(this);
    connect(m_pPadHold, &CPadHold::commandResult, this, &CZandorDlg::ReportLinkResult);
    for (size_t i = 0; i < kPad.size(); ++i) {
        const PadPlace& place = kPad[i];
        m_bmpArrow[i] = MakeArrowBitmap(place.arrow);
        auto* button = new CPtButton(place.id, m_pPadHold, this);
        connect(button, &CPtButton::motionPressed, this, &CZandorDlg::HidePresetMarker);
        SetControlId(button, place.id);
        PlaceControl(button, place.x, place.y, 34, 25);
        button->setIcon(QIcon(m_bmpArrow[i]));
        button->setIconSize(m_bmpArrow[i].size());
        button->setEnabled(false);
        m_pPtButton[i] = button;
    }
    NamePadButtons(this);
    new CPanelKeys(this, m_pPadHold);

    for (CSpeedSlider* slider : {m_sliderPanSpeed, m_sliderTiltSpeed}) {
        slider->setRange(1, 4);
        slider->setTickInterval(1);
    }
}

void CZandorDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // Once the window has been drawn: the joystick module brings SDL's libraries with it, and
    // the operator need not wait for them to see the panel.
    if (!m_joystick.IsStarted() && !m_joyStartTimer.isActive()) {
        m_joyStartTimer.start(0);
    }
}

QSlider* CZandorDlg::PanSpeedSlider() const {
    return m_sliderPanSpeed;
}

QSlider* CZandorDlg::TiltSpeedSlider() const {
    return m_sliderTiltSpeed;
}

void CZandorDlg::SetControlsEnabled(bool enabled) {
    for (int id : kConnectedControlIds) {
        if (QWidget* control = FindControlWidget(this, id)) {
            control->setEnabled(enabled);
        }
    }
}

void CZandorDlg::OnConnect() {
    // Torn down once the event loop is back: the operator waits for the head's state, not for the
    // dialog's widgets to go.
    const QScopedPointer<CSelportDlg, QScopedPointerDeleteLater> selport(
        new CSelportDlg(this, [](const ConnectionChoice& choice) {
            const QByteArray address = choice.address.toLatin1();
            return (choice.lan ? HeadCall(PTZ_LanOpen, address.constData(), PTZ_LAN_PORT)
                               : HeadCall(PTZ_DevOpen, choice.port)) == PTZ_OK;
        }));
    if (RunModal(*selport) != QDialog::Accepted) {
        return;
    }
    emit linkOpened();
    if (ReadHeadState() == 0) {
        ShowMessage(this, QStringLiteral("No response"), QString::fromLatin1(kAppName),
                    MsgButtons::Ok, MsgIcon::Warning);
        HeadCall(PTZ_DevClose);
        return;
    }
    SetControlsEnabled(true);
    FindControlWidget(this, IDC_CONNECT)->setEnabled(false);
    m_bConnected = true;
    ReportLinkResult(PTZ_OK);
    setWindowTitle(TitleWithHeadName(QString::fromLatin1(kAppName) + QLatin1Char('-') +
                                     selport->Choice().Description()));
    m_nAutoPilotMode = 0;
    RunJoystick();
}

void CZandorDlg::OnDisconnect() {
    // A motion must not outlive the link that could stop it.
    StopPadMotion();
    HeadCall(PTZ_DevClose);
    SetControlsEnabled(false);
    FindControlWidget(this, IDC_JOYSTICK)->setEnabled(false);
    setWindowTitle(TitleWithHeadName(QString::fromLatin1(kAppName)));
    FindControlWidget(this, IDC_CONNECT)->setEnabled(true);
    m_bConnected = false;
    m_joystick.Halt();
    HidePresetMarker();
    // A notice about a link that is gone would only mislead.
    ReportLinkResult(PTZ_OK);
}

int CZandorDlg::ReadHeadState() {
    int32_t level = 0;
    if (HeadCall(PTZ_GetMotorSpeed, PTZ_AXIS_PAN, &level) != PTZ_OK) {
        return 0;
    }
    m_sliderPanSpeed->setValue(level);
    if (HeadCall(PTZ_GetMotorSpeed, PTZ_AXIS_TILT, &level) != PTZ_OK) {
        return 0;
    }
    m_sliderTiltSpeed->setValue(level);
    int32_t mode = 0;
    if (HeadCall(PTZ_GetPanTiltSyncMode, &mode) != PTZ_OK) {
        return 0;
    }
    m_pSynchronize->setChecked(mode != 0);
    UpdatePresetCaptions();
    return 1;
}

void CZandorDlg::UpdatePresetCaptions() {
    // A failed read leaves the table zeroed, so the buttons then show their numbers alone
    // rather than labels that are no longer known.
    const MemRead table = ReadRegion(kPresetLabelTable);
    for (int n = 1; n <= kPresetCount; ++n) {
        const auto record =
            std::span<const uint8_t>(table.bytes)
                .subspan(static_cast<size_t>(kPresetLabelWidth * n), kPresetLabelWidth);
        const QString label = DecodeText(record);
        auto* button = FindControl<QPushButton>(this, kPresetButtonIds[static_cast<size_t>(n - 1)]);
        SetPresetCaption(button, n, label);
        NamePresetButton(button, n, label);
    }
}

void CZandorDlg::ReportLinkResult(int result) {
    // A dialog still open after DISCONNECT fails its commands on the closed link: the head was
    // never asked, so it cannot have failed to answer.
    if (!m_bConnected || result == PTZ_OK) {
        m_pLinkStatus->clear();
    } else if (LinkFailed(result)) {
        m_pLinkStatus->setText(QString::fromLatin1(kNoAnswerText));
    }
}

void CZandorDlg::StopPadMotion() {
    m_pPadHold->StopAll();
    // The joystick's own record of its motions goes with them; its stick must come back to the
    // centre before it starts another.
    m_joystick.ForgetMotions();
}

void CZandorDlg::done(int result) {
    EndPanel();
    QDialog::done(result);
}

void CZandorDlg::EndPanel() {
    // A head left turning is worse than a call made while shutting down.
    StopPadMotion();
    m_joystick.Halt();
    m_bEnding = true;
    CloseChildWindows();
    m_bEnding = false;
    if (m_bConnected) {
        // Leaves the serial line free for the next program; closing sends nothing to the head.
        OnDisconnect();
    }
}

void CZandorDlg::EndAtExit() {
    StopPadMotion();
    if (m_bConnected) {
        m_bConnected = false;
        HeadCall(PTZ_DevClose);
    }
}

void CZandorDlg::CloseChildWindows() {
    std::vector<std::pair<int, QPointer<QDialog>>> open;
    for (QDialog* dialog : findChildren<QDialog*>()) {
        if (!dialog->isVisible()) {
            continue;
        }
        int depth = 0;
        for (QObject* up = dialog->parent(); up != this && up != nullptr; up = up->parent()) {
            ++depth;
        }
        open.emplace_back(depth, dialog);
    }
    // Boxes before the dialogs that opened them: each box's question then ends unanswered (its
    // operation sends nothing), before its dialog goes.
    std::stable_sort(open.begin(), open.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, dialog] : open) {
        if (dialog != nullptr) {
            dialog->reject();
        }
    }
}

void CZandorDlg::OnSysCommand(int command) {
    if ((command & 0xFFF0) == kSysCommandAbout) {
        CAboutDlg about(this);
        RunModal(about);
    }
}

void CZandorDlg::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere but on a push button is the dialog's OK command, which ends the panel.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        qobject_cast<QPushButton*>(focusWidget()) == nullptr) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
