#include "common/modal_dialog.h"

#include "common/message_box.h"
#include "common/pending_answer.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWindow>

#include <utility>

namespace {

ModalRunner& Runner() {
    static ModalRunner runner;
    return runner;
}

bool IsOperatorInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

// While a dialog runs, its owner window takes no input from the operator, as a disabled window
// would; every other window of the program (a modeless dialog beside the owner, for one) stays
// usable. The toolkit's own modality would block those as well.
class OwnerInputBlock : public QObject {
  public:
    explicit OwnerInputBlock(QWidget* owner) : m_pOwner(owner) {
        if (owner != nullptr) {
            qApp->installEventFilter(this);
        }
    }
    ~OwnerInputBlock() override { qApp->removeEventFilter(this); }
    OwnerInputBlock(const OwnerInputBlock&) = delete;
    OwnerInputBlock& operator=(const OwnerInputBlock&) = delete;

    // The dialog is answered: its owner is usable again at once, even while a loop opened above
    // this one keeps this one from returning.
    void Lift() { m_pOwner = nullptr; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_pOwner == nullptr || !event->spontaneous() || !IsOperatorInput(event->type())) {
            return false;
        }
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            return window == m_pOwner->windowHandle();
        }
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            return widget->window() == m_pOwner;
        }
        return false;
    }

  private:
    QPointer<QWidget> m_pOwner;
};

}  // namespace

void SetModalRunner(ModalRunner runner) {
    Runner() = std::move(runner);
}

int ExecBlockingOwner(QDialog& dialog) {
    QWidget* owner = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
    OwnerInputBlock block(owner);
    // The toolkit's own modality (a message box sets it on itself) would block every window.
    dialog.setWindowModality(Qt::NonModal);
    dialog.setResult(QDialog::Rejected);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QDialog::finished, &block, [&block] { block.Lift(); });
    dialog.show();
    if (dialog.isVisible()) {
        loop.exec(QEventLoop::DialogExec);
    }
    return dialog.result();
}

int RunModal(QDialog& dialog) {
    if (AnotherWindowWaits(dialog.parentWidget())) {
        ShowNotice(dialog.parentWidget(), QString::fromLatin1(kAnswerPendingText));
        return QDialog::Rejected;
    }
    const CPendingAnswer pending(&dialog);
    if (Runner()) {
        return Runner()(dialog);
    }
    return ExecBlockingOwner(dialog);
}
