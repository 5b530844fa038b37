// A speed level slider that tells when the operator lets go of it: after dragging the handle or
// after a click on the track. Keyboard and wheel changes are not announced, so they send nothing.
#pragma once

#include <QSlider>

class CSpeedSlider : public QSlider {
    Q_OBJECT

  public:
    explicit CSpeedSlider(QWidget* parent);

  signals:
    void releasedCapture();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool m_bCaptured = false;
};
