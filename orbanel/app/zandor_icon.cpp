/*
 * Paints the icon on a transparent 48 by 48 pixmap, back to front, so each later shape covers part
 * of an earlier one: the lens starts at x 34 and overlaps the body, which ends at 36.
 */
#include "app/zandor_icon.h"

#include <QPainter>
#include <QPixmap>

QIcon MakeZandorIcon() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    // Base and pan column.
    painter.setBrush(QColor(90, 90, 100));
    painter.drawRoundedRect(QRectF(10, 38, 28, 7), 2, 2);
    painter.drawRect(QRectF(20, 28, 8, 10));
    // Tilt yoke.
    painter.setBrush(QColor(130, 130, 140));
    painter.drawRoundedRect(QRectF(8, 22, 32, 7), 2, 2);
    // Camera body and lens.
    painter.setBrush(QColor(50, 90, 160));
    painter.drawRoundedRect(QRectF(6, 6, 30, 16), 3, 3);
    painter.setBrush(QColor(20, 20, 30));
    painter.drawEllipse(QRectF(34, 8, 10, 12));
    // Painting must be over before the icon takes the pixmap.
    painter.end();
    return QIcon(pixmap);
}
