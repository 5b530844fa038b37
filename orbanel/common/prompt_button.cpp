#include "common/prompt_button.h"

#include <QMouseEvent>

CPromptButton::CPromptButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void CPromptButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool clicks =
        event->button() == Qt::LeftButton && isDown() && hitButton(event->position().toPoint());
    if (!clicks) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    // Released for the next drawing; the press then ends without the base class's click, which
    // would draw first.
    setDown(false);
    QPushButton::mouseReleaseEvent(event);
    event->accept();
    click();
}
