#include "app/preset_caption.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// Below this the label is no longer readable at the panel's distance.
constexpr qreal kSmallestPointSize = 6.0;
constexpr qreal kPointStep = 0.5;

// The width the style leaves for the caption inside the button's frame.
int CaptionRoom(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

}  // namespace

void SetPresetCaption(QPushButton* button, int preset, const QString& label) {
    // Each caption starts again from the panel's font, so a short label after a long one is
    // shown at full size.
    button->setFont(QFont());
    if (label.isEmpty()) {
        button->setText(QString::number(preset));
        return;
    }
    const int room = CaptionRoom(button);
    QFont font = button->font();
    qreal size = font.pointSizeF();
    while (size > kSmallestPointSize && QFontMetrics(font).horizontalAdvance(label) > room) {
        size = std::max(kSmallestPointSize, size - kPointStep);
        font.setPointSizeF(size);
    }
    if (font != button->font()) {
        button->setFont(font);
    }
    const QString shown = QFontMetrics(font).elidedText(label, Qt::ElideRight, room);
    button->setText(QStringLiteral("%1\n%2").arg(preset).arg(shown));
}
