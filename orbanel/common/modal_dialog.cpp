#include "common/modal_dialog.h"

#include <QDialog>

#include <utility>

namespace {

ModalRunner& Runner() {
    static ModalRunner runner;
    return runner;
}

}  // namespace

void SetModalRunner(ModalRunner runner) {
    Runner() = std::move(runner);
}

int RunModal(QDialog& dialog) {
    if (Runner()) {
        return Runner()(dialog);
    }
    return dialog.exec();
}
