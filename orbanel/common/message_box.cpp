/*
 * Puts messages before the operator, or before the script when one is installed; the script is
 * looked up at each call. ShowMessage returns only once it has an answer, and confirmations and
 * errors go through it. ShowNotice opens a modeless box and returns at once, which is why a
 * refusal can use it while another window waits.
 */
#include "common/message_box.h"

#include "common/modal_dialog.h"
#include "common/pending_answer.h"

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
    // Only a question is refused: an OK-only message has a fixed answer and opens even while
    // another window waits.
    if (buttons == MsgButtons::OkCancel && RefusedWhileAnotherWaits(parent, caption)) {
        return MsgResult::Cancel;
    }
    MsgResult answer = MsgResult::Cancel;
    if (Script()) {
        const CPendingAnswer pending(nullptr);
        answer = Script()(text, caption, buttons, icon);
    } else {
        QMessageBox box(ToQtIcon(icon), caption, text, QMessageBox::NoButton, parent);
        box.addButton(QMessageBox::Ok);
        if (buttons == MsgButtons::OkCancel) {
            box.addButton(QMessageBox::Cancel);
        }
        box.setDefaultButton(QMessageBox::Ok);
        // Declared after the box, so it is destroyed first, while the box it points to still
        // exists.
        const CPendingAnswer pending(&box);
        // RunModal would not do here: it refuses any dialog while another window waits, and would
        // hand the box to the modal runner.
        ExecBlockingOwner(box);
        // With no button clicked this yields NoButton, which counts as Cancel.
        answer = box.standardButton(box.clickedButton()) == QMessageBox::Ok ? MsgResult::Ok
                                                                            : MsgResult::Cancel;
    }
    // Closing an OK-only box any way still means OK.
    return buttons == MsgButtons::Ok ? MsgResult::Ok : answer;
}

bool RefusedWhileAnotherWaits(QWidget* parent, const QString& caption) {
    if (!AnotherWindowWaits(parent)) {
        return false;
    }
    ShowNotice(parent, QString::fromLatin1(kAnswerPendingText), caption);
    return true;
}

void ShowNotice(QWidget* parent, const QString& text, const QString& caption) {
    // The script's answer is dropped, and no CPendingAnswer is made, since nothing waits for a
    // notice.
    if (Script()) {
        Script()(text, caption, MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    // The box must outlive this call, so it is on the heap and deletes itself when closed.
    auto* box = new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void ShowCommunicationError(QWidget* parent, const QString& caption) {
    ShowMessage(parent, QStringLiteral("COMMUNICATION ERROR!"), caption, MsgButtons::Ok,
                MsgIcon::Warning);
}

void ShowOutcome(QWidget* parent, int result, const QString& confirmation, const QString& caption) {
    if (result == 0) {
        ShowMessage(parent, confirmation, caption);
    } else if (LinkFailed(result)) {
        ShowCommunicationError(parent, caption);
    }
}
