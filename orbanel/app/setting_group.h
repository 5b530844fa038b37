// The panel's SETTING group: a group box whose frame is the style's plain panel frame. The
// toolkit's default style draws a group box frame from a picture, and loading the first picture
// makes it look through its image format plug-ins, a cost every start of the program paid before
// its window showed.
#pragma once

#include <QGroupBox>

class CSettingGroup : public QGroupBox {
    Q_OBJECT

  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
