#include "app/setting_group.h"

#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

void CSettingGroup::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionGroupBox box;
    initStyleOption(&box);
    // The frame starts below the title, whichever style places it, so the two never cross.
    const QRect title =
        style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = rect().adjusted(0, title.bottom() + 1, 0, 0);
    frame.frameShape = QFrame::StyledPanel;
    frame.lineWidth = 1;
    painter.drawPrimitive(QStyle::PE_Frame, frame);
    box.subControls &= ~QStyle::SC_GroupBoxFrame;
    painter.drawComplexControl(QStyle::CC_GroupBox, box);
}
