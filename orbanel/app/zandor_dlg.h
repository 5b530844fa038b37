// The main control panel: connects to the head and drives it, shows its speed levels,
// synchronisation mode and preset labels, hosts the direction pad, and opens the setting dialogs.
#pragma once

#include "common/control_id.h"
#include "joystick/joy_translator.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class CPtButton;
class CSpeedSlider;
class CPresetDlg;
class COtherPst;
class CNetworkPpg;
class CPanPpg;
class CTiltPpg;
class CSysinfoPpg;

// Control identifiers of the panel.
enum : int {
    IDC_CONNECT = 1000,
    IDC_DISCONNECT = 1001,
    IDC_PAD_UP_LEFT = 1010,
    IDC_PAD_UP = 1011,
    IDC_PAD_UP_RIGHT = 1012,
    IDC_PAD_LEFT = 1013,
    IDC_HOME = 1014,
    IDC_PAD_RIGHT = 1015,
    IDC_PAD_DOWN_LEFT = 1016,
    IDC_PAD_DOWN = 1017,
    IDC_PAD_DOWN_RIGHT = 1018,
    IDC_PAN_SPEED = 1019,
    IDC_TILT_SPEED = 1020,
    IDC_RESET = 1021,
    IDC_AUTO_PILOT_RUN = 1022,
    IDC_PRESET = 1023,
    IDC_AUTO_PILOT = 1024,
    IDC_SYNCHRONIZE = 1031,
    IDC_OTHER = 1034,
    IDC_JOYSTICK = 1035,
    IDC_MARKER_TOP = 1081,
    IDC_MARKER_BOTTOM = 1082,
    IDC_MARKER_LEFT = 1083,
    IDC_MARKER_RIGHT = 1084,
};

// The button of preset n is kPresetButtonIds[n - 1].
inline constexpr std::array<int, 16> kPresetButtonIds{
    1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1025, 1026, 1027, 1028, 1029, 1030, 1032, 1033};

// What CONNECT enables and DISCONNECT disables, in that order.
inline constexpr std::array<int, 34> kConnectedControlIds{
    1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1025, 1026, 1027,
    1028, 1029, 1030, 1032, 1033, 1010, 1011, 1012, 1013, 1014, 1015, 1016,
    1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1031, 1034};

// The text shown while the head has not answered the last command.
inline constexpr char kNoAnswerText[] = "HEAD DID NOT ANSWER";

class CZandorDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CZandorDlg(QWidget* parent = nullptr);
    ~CZandorDlg() override;

    // Loads speed levels, synchronisation mode and preset captions from the head; 1 on success,
    // 0 when a call failed (what was set before the failure stays set).
    int ReadHeadState();
    // Re-reads the preset label table and captions the sixteen preset buttons.
    void UpdatePresetCaptions();
    // The red frame around the button of preset n (1..16), and its removal.
    void ShowPresetMarker(int preset);
    void HidePresetMarker();
    // The OTHER SETTING sheet's window is gone: forget it and refresh from the head.
    void OnOtherSheetClosed();
    // Reads the stored joystick assignment into m_nAxisFunc and m_nButtonFunc.
    void LoadJoystickAssignments();
    // Every command sent without a confirmation message reports its library result here: a
    // failure shows a plain notice on the panel, the next success removes it. An argument the
    // library refused before sending anything changes neither.
    void ReportLinkResult(int result);

    bool IsConnected() const { return m_bConnected; }
    QSlider* PanSpeedSlider() const;
    QSlider* TiltSpeedSlider() const;
    QLabel* LinkStatusLabel() const { return m_pLinkStatus; }
    // Window plumbing: command 0x10 opens the version dialog.
    void OnSysCommand(int command);

    // Whether a joystick was ready when the layer started (after the window was first drawn, or
    // at CONNECT at the latest), and its poll, which runs while connected.
    bool HasJoystick() const { return m_bJoystick == 1; }
    QTimer& JoystickPollTimer() { return m_joyTimer; }
    // The folder whose rimso.ini the PAN and TILT pages read: the program's own unless set
    // otherwise before OTHER opens the sheet.
    void SetAppDir(const QString& dir) { m_strAppDir = dir; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // The dialogs, pages and the pad report to the panel by signals; only the panel writes these.
    int m_nAutoPilotMode = 0;  // 0 stopped, 2 running: the mode last sent by AUTO PILOT run
    std::array<QPixmap, 8> m_bmpArrow;
    std::array<CPtButton*, 8> m_pPtButton{};
    QPointer<CPresetDlg> m_pPresetDlg;
    QPointer<COtherPst> m_pOtherSheet;
    CNetworkPpg* m_pNetworkPage = nullptr;
    CPanPpg* m_pPanPage = nullptr;
    CTiltPpg* m_pTiltPage = nullptr;
    CSysinfoPpg* m_pSysinfoPage = nullptr;
    int m_bJoystick = 0;
    bool m_bJoystickStarted = false;
    int m_nAxisFunc[3] = {};
    int m_nButtonFunc[12] = {};
    QString m_strAppDir;  // folder of the running program, no trailing separator
    CSpeedSlider* m_sliderPanSpeed = nullptr;
    CSpeedSlider* m_sliderTiltSpeed = nullptr;
    QTimer m_joyTimer;       // the joystick poll, 33 ms, runs while connected with a joystick
    QTimer m_joyStartTimer;  // starts the joystick once the window has been drawn

    void CreateControls();
    void OnInitDialog();
    QPushButton* AddButton(int id, const QString& caption, int x, int y, int width, int height);
    void SetControlsEnabled(bool enabled);

    // Handlers.
    void OnConnect();
    void OnDisconnect();
    void OnPanSpeedReleased();
    void OnTiltSpeedReleased();
    void OnHome();
    void OnPresetButton(int preset);
    void OnAutoPilotRun();
    void OnReset();
    void OnSynchronize();

    // Setting dialogs.
    void OnPreset();
    // The PRESET dialog's window is gone: give PRESET back and show the labels stored meanwhile.
    void OnPresetDlgClosed();
    void OnAutoPilot();
    void OnOther();
    void OnJoystick();

    // Joystick device: set up once (m_bJoystick), polled by m_joyTimer. Starting it loads the
    // joystick module, so it waits until the window is up; later calls do nothing.
    void StartJoystick();
    int InitJoystickDevice();
    void PollJoystick();
    // Sends what the joystick asks for, showing each command's effect on the panel.
    void SendJoyCommands(const std::vector<JoyCommand>& commands);
    // Runs the JOY STICK dialog modally.
    void RunJoystickDlg();

    bool m_bConnected = false;
    QPixmap m_bmpMarker;
    std::array<QLabel*, 4> m_pMarkerBar{};
    QCheckBox* m_pSynchronize = nullptr;
    QLabel* m_pLinkStatus = nullptr;
    CJoyTranslator m_joyTranslator;  // motion states and button latches between ticks
};
