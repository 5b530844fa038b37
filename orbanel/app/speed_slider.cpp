#include "app/speed_slider.h"

#include <QMouseEvent>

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
        m_bCaptured = false;
        emit releasedCapture();
    }
}
