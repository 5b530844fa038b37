/*
 * Reports the level the operator settles on, not the steps on the way. A left press marks the
 * handle as held and its release announces the level; keys and the wheel announce at once, but
 * only if the value moved.
 */
#include "app/speed_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

CSpeedSlider::CSpeedSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::TicksBelow);
    setPageStep(1);
    setSingleStep(1);
}

void CSpeedSlider::mousePressEvent(QMouseEvent* event) {
    QSlider::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_bCaptured = true;
    }
}

void CSpeedSlider::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_bCaptured) {
        // Cleared before the signal, so a slot that leads to another key or wheel step finds the
        // mouse hold already over.
        m_bCaptured = false;
        emit levelChosen();
    }
}

void CSpeedSlider::keyPressEvent(QKeyEvent* event) {
    const int before = value();
    QSlider::keyPressEvent(event);
    ChosenIfMoved(before);
}

void CSpeedSlider::wheelEvent(QWheelEvent* event) {
    const int before = value();
    QSlider::wheelEvent(event);
    ChosenIfMoved(before);
}

void CSpeedSlider::ChosenIfMoved(int before) {
    // While the mouse drags the handle, its release sends whatever level it ends on.
    if (value() != before && !m_bCaptured) {
        emit levelChosen();
    }
}
