// A speed level slider that tells when the operator has chosen a level: at the release after
// dragging the handle or after a click on the track, and at once when a key (arrows, Page Up and
// Down, Home, End) or the wheel moves it. So the level shown is always the one sent to the head.
// Levels set by the program (the head's own, the joystick's) are not announced.
#pragma once

#include <QSlider>

class CSpeedSlider : public QSlider {
    Q_OBJECT

  public:
    explicit CSpeedSlider(QWidget* parent);

  signals:
    void levelChosen();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // A key or the wheel moved the handle while the mouse does not hold it: that level is chosen.
    void ChosenIfMoved(int before);

    bool m_bCaptured = false;
};
