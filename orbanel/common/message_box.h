// The one way the application shows a message box. Every operator message passes through
// ShowMessage, so that tests can replace the real box with a script that records the message
// and answers it.
#pragma once

#include <QString>

#include <functional>

class QWidget;

enum class MsgButtons { Ok, OkCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgResult { Ok, Cancel };

// The caption of messages that have no caption of their own, and the main window's title.
inline constexpr char kAppName[] = "Orbanel";
inline QString AppCaption() {
    return QString::fromLatin1(kAppName);
}

// Shows a modal message box owned by `parent` and returns the operator's answer. A box with
// only OK always answers Ok. A question (OK and Cancel) while another window waits for an answer
// is not asked: a notice says so, and the answer is Cancel.
MsgResult ShowMessage(QWidget* parent, const QString& text, const QString& caption = AppCaption(),
                      MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

// One rule for every library result the application shows: 0 is success; 1 is a failure of the
// head or the line; 2 is an argument the library refused before anything was sent, which says
// nothing about the head or the line, and nothing was done (the AUTO PILOT grid meets it for a
// preset number above 16 in the head's table). The confirmation boxes (ShowOutcome) and the
// panel's notice both show a failure only for a call that went out and failed.
inline bool LinkFailed(int result) {
    return result != 0 && result != 2;
}

// Every operation of a window that ends in a box (a question, a confirmation, a failure) asks
// first: while another window waits for its answer, the box would open inside that window's loop
// and hold the operation there. Then the notice says so, the operation must send nothing, and
// the answer is true.
bool RefusedWhileAnotherWaits(QWidget* parent, const QString& caption = AppCaption());

// A notice that does not wait for the operator: the box stays open beside the windows, nothing
// waits for it to close.
void ShowNotice(QWidget* parent, const QString& text, const QString& caption = AppCaption());

// Shown in place of a confirmation when the head did not carry an operation out.
void ShowCommunicationError(QWidget* parent, const QString& caption = AppCaption());
// `confirmation` when `result` (a link library result) is 0, the communication error when the
// link failed, nothing for a refused argument (see LinkFailed).
void ShowOutcome(QWidget* parent, int result, const QString& confirmation,
                 const QString& caption = AppCaption());

// Replaces the real message box (an empty function restores it). The script sees every message
// instead of the operator and gives the answer.
using MessageScript = std::function<MsgResult(const QString& text, const QString& caption,
                                              MsgButtons buttons, MsgIcon icon)>;
void SetMessageScript(MessageScript script);
