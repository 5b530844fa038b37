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
#include "app/version_entry.h"
#include "app/zandor_icon.h"
#include "common/control_id.h"
#include "common/dialog_units.h"
#include "common/head_call.h"
#include "common/head_name.h"
#include "common/message_box.h"
#include "common/modal_dialog.h"
#include "common/param_memory.h"
#include "common/private_profile.h"
#include "common/program_folder.h"
#include "common/settings_file.h"
#include "common/wait_cursor.h"

#include <velomux.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScopedPointer>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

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

namespace {

// What a control of the panel's template is.
enum class Kind {
    Button,
    PresetGrid,  // the sixteen preset buttons, on the marker's pixel grid (preset_grid.h)
    SpeedSlider,
    CheckBox,
    Text,
    Group,
    LinkStatus,  // the notice that the head did not answer
    MarkerBar,   // one bar of the preset marker, moved where it is shown
};

constexpr bool kEnabled = true;
constexpr bool kDisabled = false;

}  // namespace

// One control of the panel's template.
struct CZandorDlg::PanelControl {
    int id;  // 0: none (nothing looks for the control by its number)
    Kind kind;
    const char* text;
    int x, y, width, height;        // dialog units
    bool enabled;                   // before CONNECT
    void (CZandorDlg::*handler)();  // what a click (a slider's chosen level) runs
};

// The pad's buttons follow these, from kPad (OnInitDialog).
const CZandorDlg::PanelControl CZandorDlg::kPanelControls[] = {
    {IDC_CONNECT, Kind::Button, "CONNECT", 7, 7, 50, 25, kEnabled, &CZandorDlg::OnConnect},
    {IDC_DISCONNECT, Kind::Button, "DISCONNECT", 109, 7, 50, 25, kDisabled,
     &CZandorDlg::OnDisconnect},
    {0, Kind::PresetGrid, nullptr, 0, 0, 0, 0, kDisabled, nullptr},
    {IDC_HOME, Kind::Button, "HOME", 46, 195, 34, 25, kDisabled, &CZandorDlg::OnHome},
    {IDC_AUTO_PILOT_RUN, Kind::Button, "AUTO\nPILOT", 124, 166, 35, 25, kDisabled,
     &CZandorDlg::OnAutoPilotRun},
    {IDC_RESET, Kind::Button, "RESET", 124, 224, 35, 25, kDisabled, &CZandorDlg::OnReset},
    {IDC_PAN_SPEED, Kind::SpeedSlider, nullptr, 233, 33, 87, 19, kDisabled,
     &CZandorDlg::OnPanSpeedChosen},
    {IDC_TILT_SPEED, Kind::SpeedSlider, nullptr, 233, 78, 87, 20, kDisabled,
     &CZandorDlg::OnTiltSpeedChosen},
    {0, Kind::Text, "PAN SPEED", 193, 39, 40, 8, kEnabled, nullptr},
    {0, Kind::Text, "TILT SPEED", 193, 84, 40, 8, kEnabled, nullptr},
    // The speed levels under the sliders, level by level.
    {0, Kind::Text, "1", 240, 59, 8, 8, kEnabled, nullptr},
    {0, Kind::Text, "1", 240, 102, 8, 8, kEnabled, nullptr},
    {0, Kind::Text, "2", 264, 59, 8, 8, kEnabled, nullptr},
    {0, Kind::Text, "2", 264, 102, 8, 8, kEnabled, nullptr},
    {0, Kind::Text, "3", 287, 59, 8, 8, kEnabled, nullptr},
    {0, Kind::Text, "3", 287, 102, 8, 8, kEnabled, nullptr},
    {0, Kind::Text, "4", 311, 59, 8, 8, kEnabled, nullptr},
    {0, Kind::Text, "4", 311, 102, 8, 8, kEnabled, nullptr},
    {IDC_SYNCHRONIZE, Kind::CheckBox, "PAN-TILT SYNCHRONIZE", 194, 125, 110, 10, kDisabled,
     &CZandorDlg::OnSynchronize},
    {0, Kind::Group, "SETTING", 191, 147, 136, 80, kEnabled, nullptr},
    {IDC_PRESET, Kind::Button, "PRESET", 202, 160, 50, 25, kDisabled, &CZandorDlg::OnPreset},
    {IDC_AUTO_PILOT, Kind::Button, "AUTO PILOT", 266, 160, 50, 25, kDisabled,
     &CZandorDlg::OnAutoPilot},
    {IDC_JOYSTICK, Kind::Button, "JOY STICK", 202, 190, 50, 25, kDisabled, &CZandorDlg::OnJoystick},
    {IDC_OTHER, Kind::Button, "OTHER", 266, 190, 50, 25, kDisabled, &CZandorDlg::OnOther},
    {IDC_EXIT, Kind::Button, "EXIT", 277, 237, 50, 25, kEnabled, &QDialog::reject},
    {0, Kind::LinkStatus, nullptr, 164, 240, 108, 12, kEnabled, nullptr},
    {IDC_MARKER_TOP, Kind::MarkerBar, nullptr, 164, 7, 38, 29, kEnabled, nullptr},
    {IDC_MARKER_BOTTOM, Kind::MarkerBar, nullptr, 207, 7, 38, 29, kEnabled, nullptr},
    {IDC_MARKER_LEFT, Kind::MarkerBar, nullptr, 247, 7, 38, 29, kEnabled, nullptr},
    {IDC_MARKER_RIGHT, Kind::MarkerBar, nullptr, 289, 7, 38, 29, kEnabled, nullptr},
};

void CZandorDlg::CreateControls() {
    // The marker: four pictures of one red bitmap, each cut to its bar.
    m_bmpMarker = QPixmap(PresetMarkerSize(DialogUnits(this)));
    m_bmpMarker.fill(Qt::red);
    for (const PanelControl& control : kPanelControls) {
        AddControl(control);
    }
    m_sliderPanSpeed = FindControl<CSpeedSlider>(this, IDC_PAN_SPEED);
    m_sliderTiltSpeed = FindControl<CSpeedSlider>(this, IDC_TILT_SPEED);
    m_pSynchronize = FindControl<QCheckBox>(this, IDC_SYNCHRONIZE);
    for (size_t i = 0; i < m_pMarkerBar.size(); ++i) {
        m_pMarkerBar[i] = FindControl<QLabel>(this, IDC_MARKER_TOP + static_cast<int>(i));
    }

    connect(&m_joystick, &CJoystick::commandsDecided, this, &CZandorDlg::SendJoyCommands);
    m_shownTimer.setSingleShot(true);
    connect(&m_shownTimer, &QTimer::timeout, this, [this] {
        CWaitCursor::Prepare();
        StartJoystick();
    });
}

void CZandorDlg::AddControl(const PanelControl& control) {
    const QString text = QString::fromLatin1(control.text);
    QWidget* widget = nullptr;
    switch (control.kind) {
        case Kind::Button: {
            auto* button = new QPushButton(text, this);
            connect(button, &QPushButton::clicked, this, control.handler);
            widget = button;
            break;
        }
        case Kind::CheckBox: {
            auto* box = new QCheckBox(text, this);
            connect(box, &QCheckBox::clicked, this, control.handler);
            widget = box;
            break;
        }
        case Kind::PresetGrid:
            for (int n = 1; n <= kPresetCount; ++n) {
                auto* button = new QPushButton(QString::number(n), this);
                SetControlId(button, kPresetButtonIds[static_cast<size_t>(n - 1)]);
                button->setGeometry(PresetButtonRect(DialogUnits(this), n));
                button->setEnabled(control.enabled);
                NamePresetButton(button, n, QString());
                connect(button, &QPushButton::clicked, this, [this, n] { OnPresetButton(n); });
            }
            return;
        case Kind::SpeedSlider: {
            auto* slider = new CSpeedSlider(this);
            connect(slider, &CSpeedSlider::levelChosen, this, control.handler);
            widget = slider;
            break;
        }
        case Kind::Text:
            widget = new QLabel(text, this);
            break;
        case Kind::Group:
            widget = new CSettingGroup(text, this);
            break;
        case Kind::LinkStatus: {
            m_pLinkStatus = new QLabel(this);
            m_pLinkStatus->setObjectName(QStringLiteral("linkStatus"));
            // Red and bold through the palette and the font: a style sheet would bring a style of
            // its own into the window, a cost every start of the program pays.
            QPalette notice = m_pLinkStatus->palette();
            notice.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
            m_pLinkStatus->setPalette(notice);
            QFont bold = m_pLinkStatus->font();
            bold.setBold(true);
            m_pLinkStatus->setFont(bold);
            m_pLinkStatus->setAlignment(Qt::AlignCenter);
            widget = m_pLinkStatus;
            break;
        }
        case Kind::MarkerBar: {
            auto* bar = new QLabel(this);
            bar->setPixmap(m_bmpMarker);
            bar->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            bar->hide();
            widget = bar;
            break;
        }
    }
    if (control.id != 0) {
        SetControlId(widget, control.id);
    }
    PlaceControl(widget, control.x, control.y, control.width, control.height);
    widget->setEnabled(control.enabled);
}

void CZandorDlg::OnInitDialog() {
    AddVersionEntry(this, [this](int command) { OnSysCommand(command); });

    setWindowIcon(MakeZandorIcon());
    setWindowTitle(TitleWithHeadName(QString::fromLatin1(kAppName)));
    m_strAppDir = ProgramFolder();
    EnsureSettingsFolder();

    m_pPadHold = new CPadHold(this);
    connect(m_pPadHold, &CPadHold::commandResult, this, &CZandorDlg::ReportLinkResult);
    const DialogUnits units(this);
    const QSize arrowSize(units.PixelX(kArrowBitmapSize.width()),
                          units.PixelY(kArrowBitmapSize.height()));
    for (size_t i = 0; i < kPad.size(); ++i) {
        const PadPlace& place = kPad[i];
        m_bmpArrow[i] = MakeArrowBitmap(place.arrow, arrowSize);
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
    // Once the window has been drawn: the joystick module brings the platform's joystick
    // interface with it, and the wait cursor's first showing costs milliseconds on some systems;
    // the operator need not wait for either to see the panel.
    if (!m_joystick.IsStarted() && !m_shownTimer.isActive()) {
        m_shownTimer.start(0);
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
    // The head's state is read on a thread of its own from the moment the link is open, while
    // this thread takes the dialog down: the operator waits for the line alone, not for the line
    // and the windows one after the other. Made before the dialog, so that the thread is ready
    // while the operator chooses, and so that however this ends the read is waited for before the
    // dialog goes.
    CHeadStateReader reader;
    // Shown from the opening of the link until the head's state is: one wait for the operator,
    // and no trip to the window system between the opening and the first request.
    std::optional<CWaitCursor> waiting;
    // Torn down once the event loop is back: the operator waits for the head's state, not for the
    // dialog's widgets to go.
    const QScopedPointer<CSelportDlg, QScopedPointerDeleteLater> selport(
        new CSelportDlg(this, [&reader, &waiting](const ConnectionChoice& choice) {
            const QByteArray address = choice.address.toLatin1();
            waiting.emplace();
            const bool opened =
                (choice.lan ? HeadCall(PTZ_LanOpen, address.constData(), PTZ_LAN_PORT)
                            : HeadCall(PTZ_DevOpen, choice.port)) == PTZ_OK;
            if (opened) {
                reader.Start();
            } else {
                waiting.reset();  // the dialog says so and stays
            }
            return opened;
        }));
    if (RunModal(*selport) != QDialog::Accepted) {
        return;
    }
    emit linkOpened();
    // A controller that another panel held at the start may be free by now; it is looked for
    // while the head answers.
    StartJoystick();
    m_joystick.Retake();
    // Read while the head answers too: the system's list of controllers can take milliseconds.
    const bool controllerAttached = m_joystick.HasDevice() || m_joystick.AnyAttached();
    // The panel is connected once the head has answered the levels and the mode; it shows so
    // while the head still sends its label table.
    const bool answered = ShowHeadState(reader.ConnectionState()) != 0;
    // The choice is written while the label table is on the wire, not while the head answers the
    // short reads before it: the file's work would compete with theirs for the processor and, on
    // Windows, for the system's own server. A failure is told once the wait is over.
    const bool remembered = selport->RememberChoice();
    const QString notRememberedWhy = remembered ? QString() : ProfileWriteError();
    if (answered) {
        SetControlsEnabled(true);
        FindControlWidget(this, IDC_CONNECT)->setEnabled(false);
        m_bConnected = true;
        ReportLinkResult(PTZ_OK);
        setWindowTitle(TitleWithHeadName(QString::fromLatin1(kAppName) + QLatin1Char('-') +
                                         selport->Choice().Description()));
        m_nAutoPilotMode = 0;
        ShowPresetCaptions(reader.PresetLabels());
    }
    waiting.reset();
    if (!remembered) {
        ReportSettingsWriteFailure(this, notRememberedWhy);
    }
    if (!answered) {
        ShowMessage(this, QStringLiteral("No response"), QString::fromLatin1(kAppName),
                    MsgButtons::Ok, MsgIcon::Warning);
        HeadCall(PTZ_DevClose);
        return;
    }
    RunJoystick(controllerAttached);
    // OTHER SETTING's sheet is made now, while the operator has nothing to wait for.
    QTimer::singleShot(0, this, &CZandorDlg::PrepareOtherSheet);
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
    const HeadState state = FetchHeadState();
    if (ShowHeadState(state) == 0) {
        return 0;
    }
    ShowPresetCaptions(state.presetLabels);
    return 1;
}

int CZandorDlg::ShowHeadState(const HeadState& state) {
    if (state.panLevel) {
        m_sliderPanSpeed->setValue(*state.panLevel);
    }
    if (state.tiltLevel) {
        m_sliderTiltSpeed->setValue(*state.tiltLevel);
    }
    if (!state.Answered()) {
        return 0;
    }
    m_pSynchronize->setChecked(*state.syncMode != 0);
    return 1;
}

void CZandorDlg::UpdatePresetCaptions() {
    ShowPresetCaptions(ReadRegion(kPresetLabelTable));
}

void CZandorDlg::ShowPresetCaptions(const MemRead& table) {
    // A failed read leaves the table zeroed, so the buttons then show their numbers alone
    // rather than labels that are no longer known.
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

void CZandorDlg::StopBeforeSuspension() {
    StopPadMotion();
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

bool CZandorDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    const int command = VersionEntryCommand(eventType, message);
    if (command == 0) {
        return QDialog::nativeEvent(eventType, message, result);
    }
    // The dialog runs a loop of its own: not inside the window's message handling.
    QMetaObject::invokeMethod(
        this, [this, command] { OnSysCommand(command); }, Qt::QueuedConnection);
    *result = 0;
    return true;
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
