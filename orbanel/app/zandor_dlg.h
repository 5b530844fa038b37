// The main control panel: connects to the head and drives it, shows its speed levels,
// synchronisation mode and preset labels, hosts the direction pad, and opens the setting dialogs.
#pragma once

#include "app/head_state.h"
#include "app/panel_ids.h"
#include "common/control_id.h"
#include "joystick/joystick.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QSlider;
class CPadHold;
class CPtButton;
class CSpeedSlider;
class CPresetDlg;
class COtherPst;

// The text shown while the head has not answered the last command.
inline constexpr char kNoAnswerText[] = "HEAD DID NOT ANSWER";

class CZandorDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CZandorDlg(QWidget* parent = nullptr);
    ~CZandorDlg() override;

    // Re-reads the preset label table and captions the sixteen preset buttons.
    void UpdatePresetCaptions();
    // Every command sent without a confirmation message reports its library result here: a
    // failure shows a plain notice on the panel, the next success removes it. An argument the
    // library refused before sending anything changes neither (see LinkFailed). Nothing is
    // shown while disconnected: the head was not asked.
    void ReportLinkResult(int result);
    // The panel ends, however (EXIT, the window's close, Enter, the session's end): a running pad
    // motion is stopped first, then the panel's windows close without sending anything, then the
    // link closes (which sends nothing to the head). Safe to call again.
    void EndPanel();
    // The program leaves through exit() from inside its loop (the toolkit does so when the
    // display's connection breaks): the windows may be gone, so only a held motion is stopped
    // (tilt, then pan) and the link closed.
    void EndAtExit();
    // The program is about to be suspended (Ctrl+Z at its terminal): nobody can let go while it
    // stands still, so a held motion is stopped (tilt, then pan) as letting go would. The link
    // stays open.
    void StopBeforeSuspension();
    // Who drives the head's motion now (the mouse, a key or the joystick).
    CPadHold& PadHold() const { return *m_pPadHold; }

    bool IsConnected() const { return m_bConnected; }
    QSlider* PanSpeedSlider() const;
    QSlider* TiltSpeedSlider() const;
    QLabel* LinkStatusLabel() const { return m_pLinkStatus; }
    // Window plumbing: command 0x10 opens the version dialog.
    void OnSysCommand(int command);

    // Whether a joystick was ready when the layer started (after the window was first drawn, or
    // at CONNECT at the latest), and its poll, which runs while connected.
    bool HasJoystick() const { return m_joystick.HasDevice(); }
    QTimer& JoystickPollTimer() { return m_joystick.PollTimer(); }
    // The folder whose rimso.ini the PAN and TILT pages read: the program's own unless set
    // otherwise before OTHER opens the sheet.
    void SetAppDir(const QString& dir);

  public slots:
    void done(int result) override;

  signals:
    // CONNECT opened the link (before the head's state is read).
    void linkOpened();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Where the system menu carries the version entry, its choice arrives here.
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // The dialogs, pages and the pad report to the panel by signals; only the panel writes these.
    int m_nAutoPilotMode = 0;  // 0 stopped, 2 running: the mode last sent by AUTO PILOT run
    std::array<QPixmap, 8> m_bmpArrow;
    std::array<CPtButton*, 8> m_pPtButton{};
    QPointer<CPresetDlg> m_pPresetDlg;
    QPointer<COtherPst> m_pOtherSheet;
    // OTHER SETTING's next sheet, hidden, its front page built while the panel waited for the
    // operator; OTHER takes it.
    QPointer<COtherPst> m_pSpareSheet;
    QString m_strAppDir;  // folder of the running program, no trailing separator
    CSpeedSlider* m_sliderPanSpeed = nullptr;
    CSpeedSlider* m_sliderTiltSpeed = nullptr;
    CJoystick m_joystick;
    // Once the window has been drawn: starts the joystick and prepares the wait cursor.
    QTimer m_shownTimer;

    // Loads speed levels, synchronisation mode and preset captions from the head; 1 on success,
    // 0 when a call failed (what was read before the failure is shown).
    int ReadHeadState();
    // Shows the levels and the mode as read, as ReadHeadState does; 1 when the head answered
    // them all, 0 when not. The label table is ShowPresetCaptions' part.
    int ShowHeadState(const HeadState& state);
    // Captions the sixteen preset buttons from the preset label table as read.
    void ShowPresetCaptions(const MemRead& table);
    // The red frame around the button of preset n (1..16), and its removal.
    void ShowPresetMarker(int preset);
    void HidePresetMarker();
    // The OTHER SETTING sheet's window is gone: forget it and refresh from the head.
    void OnOtherSheetClosed();
    // Makes the spare OTHER SETTING sheet unless one waits; reads nothing from the head.
    void PrepareOtherSheet();

    // The panel's controls as its template lists them, in the order they are made: that is the
    // order of focus, and a later control lies above an earlier one.
    struct PanelControl;
    static const PanelControl kPanelControls[];
    void CreateControls();
    void AddControl(const PanelControl& control);
    void OnInitDialog();
    void SetControlsEnabled(bool enabled);
    // Stops whatever pad input drives the head (tilt, then pan).
    void StopPadMotion();
    // Closes the panel's dialogs and their boxes, innermost first, as if each was cancelled.
    void CloseChildWindows();

    // Handlers.
    void OnConnect();
    void OnDisconnect();
    void OnPanSpeedChosen();
    void OnTiltSpeedChosen();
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

    // Takes the joystick, once: it loads the joystick module, so it waits until the window is
    // up, or until CONNECT should that come sooner.
    void StartJoystick();
    // Once CONNECT has taken the chosen controller again (if it is free) and the head answered:
    // JOY STICK offered when a controller was attached (also one that another head's panel
    // reads, so that the choice can be changed), and the poll started.
    void RunJoystick(bool controllerAttached);
    // After JOY STICK: the controller now chosen taken over, and the operator told when it
    // cannot be.
    void TakeChosenJoystick();
    // Sends what the joystick asks for, showing each command's effect on the panel.
    void SendJoyCommands(const std::vector<JoyCommand>& commands);

    bool m_bConnected = false;
    QPixmap m_bmpMarker;
    std::array<QLabel*, 4> m_pMarkerBar{};
    QCheckBox* m_pSynchronize = nullptr;
    QLabel* m_pLinkStatus = nullptr;
    CPadHold* m_pPadHold = nullptr;
    bool m_bEnding = false;  // the panel closes its windows as it ends: they send nothing more
};
