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
// only OK always answers Ok.
MsgResult ShowMessage(QWidget* parent, const QString& text, const QString& caption = AppCaption(),
                      MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

// Shown in place of a confirmation when the head did not carry an operation out.
void ShowCommunicationError(QWidget* parent, const QString& caption = AppCaption());
// `confirmation` when `result` (a link library result) is 0, otherwise the communication error.
void ShowOutcome(QWidget* parent, int result, const QString& confirmation,
                 const QString& caption = AppCaption());

// Replaces the real message box (an empty function restores it). The script sees every message
// instead of the operator and gives the answer.
using MessageScript = std::function<MsgResult(const QString& text, const QString& caption,
                                              MsgButtons buttons, MsgIcon icon)>;
void SetMessageScript(MessageScript script);
