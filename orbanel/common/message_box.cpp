#include "common/message_box.h"

#include "common/modal_dialog.h"

#include <QMessageBox>

#include <utility>

namespace {

MessageScript& Script() {
    static MessageScript script;
    return script;
}

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Warning:
            return QMessageBox::Warning;
        case MsgIcon::Error:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void SetMessageScript(MessageScript script) {
    Script() = std::move(script);
}

MsgResult ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                      MsgButtons buttons, MsgIcon icon) {
    MsgResult answer = MsgResult::Cancel;
    if (Script()) {
        answer = Script()(text, caption, buttons, icon);
    } else {
        QMessageBox box(ToQtIcon(icon), caption, text, QMessageBox::NoButton, parent);
        box.addButton(QMessageBox::Ok);
        if (buttons == MsgButtons::OkCancel) {
            box.addButton(QMessageBox::Cancel);
        }
        box.setDefaultButton(QMessageBox::Ok);
        ExecBlockingOwner(box);
        answer = box.standardButton(box.clickedButton()) == QMessageBox::Ok ? MsgResult::Ok
                                                                            : MsgResult::Cancel;
    }
    // Closing an OK-only box any way still means OK.
    return buttons == MsgButtons::Ok ? MsgResult::Ok : answer;
}

void ShowCommunicationError(QWidget* parent, const QString& caption) {
    ShowMessage(parent, QStringLiteral("COMMUNICATION ERROR!"), caption, MsgButtons::Ok,
                MsgIcon::Warning);
}

void ShowOutcome(QWidget* parent, int result, const QString& confirmation, const QString& caption) {
    if (result == 0) {
        ShowMessage(parent, confirmation, caption);
    } else {
        ShowCommunicationError(parent, caption);
    }
}
