// A window that shows the simulated head as it moves: from above (pan) and from the side
// (tilt), the angles, the preset it last reached and the last request it received.
#pragma once

#include <QTimer>
#include <QWidget>

#include "head.h"

namespace headsim {

class HeadView : public QWidget {
  public:
    // Redraws every `period` from the head's snapshot; the head must outlive the view.
    explicit HeadView(const Head& head,
                      std::chrono::milliseconds period = std::chrono::milliseconds(40),
                      QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const Head& head_;
    QTimer timer_;
};

// Pan and tilt angles in degrees for the head's axis counts.
double panDegrees(int32_t counts);
double tiltDegrees(int32_t counts);

}  // namespace headsim
