// The panel's joystick: the controller, its poll every 33 ms while the link is up, the stored
// assignment and the translation of each reading into head commands. The commands it decides on
// are emitted for the panel to send; nothing here speaks to the head.
#pragma once

#include "joystick/controller_choice.h"
#include "joystick/joy_translator.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class CJoystick : public QObject {
    Q_OBJECT

  public:
    static constexpr int kPollMs = 33;

    explicit CJoystick(QObject* parent = nullptr);
    ~CJoystick() override;

    // Takes the controller stored for this panel's head (the first attached one, if no other
    // panel has it, when none is stored), the first time only: this loads the joystick module,
    // so the panel calls it once its window is up (or at CONNECT, should that come sooner).
    void Start();
    bool IsStarted() const { return m_bStarted; }
    // Whether a controller is taken.
    bool HasDevice() const { return m_taken.device != nullptr; }
    // Takes the stored choice again when it is not what the panel reads (a choice changed in
    // JOY STICK, a controller that another panel held at the last try); a motion the old
    // controller started is stopped first. Does nothing before Start.
    void Retake();
    // Why the stored choice is not read, in the operator's words (held by another head's panel,
    // not attached); empty when it is, or when there was nothing to take.
    const QString& Refusal() const { return m_strRefusal; }
    // Whether any controller is attached, taken or not.
    bool AnyAttached() const;

    // The link is up: a fresh translator, the stored assignment, and the poll running. Does
    // nothing without a controller.
    void Run();
    // The link is gone: the poll stops.
    void Halt();
    // Takes the stored assignment over, as after the JOY STICK dialog.
    void LoadAssignment();

    QTimer& PollTimer() { return m_pollTimer; }
    // Drops the record of the stick's motions, whose stops the panel has sent itself.
    void ForgetMotions() { m_translator.StopMotions(); }
    // Whether a motion the stick started is still running (neither axis back at the centre).
    bool IsMoving() const {
        return m_translator.PanJoyState() != -1 || m_translator.TiltJoyState() != -1;
    }

  signals:
    // The commands one poll decided on, in the order they are to be sent.
    void commandsDecided(const std::vector<JoyCommand>& commands);

  private:
    void Poll();
    void Take(const ControllerChoice& choice);

    bool m_bStarted = false;
    TakenController m_taken;
    ControllerChoice m_takenChoice;  // the stored choice m_taken was taken for
    QString m_strRefusal;
    QTimer m_pollTimer;
    CJoyTranslator m_translator;  // motion states and button latches between ticks
    std::array<int, kJoyAxisCount> m_nAxisFunc{};
    std::array<int, kJoyButtonCount> m_nButtonFunc{};
};
