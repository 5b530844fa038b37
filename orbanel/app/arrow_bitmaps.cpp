#include "app/arrow_bitmaps.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

QPixmap MakeArrowBitmap(PadArrow arrow, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));

    const double scale = std::min(static_cast<double>(size.width()) / kArrowBitmapSize.width(),
                                  static_cast<double>(size.height()) / kArrowBitmapSize.height());
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const int step = static_cast<int>(arrow);
    QPolygonF triangle;
    if (step % 2 == 0) {
        // Up, right, down, left: an upright triangle, tip ahead of the centre.
        const double angle = step * M_PI / 4.0;
        const QPointF dir(std::sin(angle), -std::cos(angle));
        const QPointF across(-dir.y(), dir.x());
        triangle << centre + dir * 12.0 * scale << centre + (-dir * 8.0 + across * 10.0) * scale
                 << centre + (-dir * 8.0 - across * 10.0) * scale;
    } else {
        // Diagonals: a right-angled triangle whose right angle points into the corner, the way
        // a diagonal arrow key is drawn.
        const double sx = step == 1 || step == 3 ? 1.0 : -1.0;
        const double sy = step == 3 || step == 5 ? 1.0 : -1.0;
        const double leg = 10.0 * scale;
        triangle << centre + QPointF(sx, sy) * leg << centre + QPointF(-sx, sy) * leg
                 << centre + QPointF(sx, -sy) * leg;
    }

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(triangle);
    painter.end();
    return QPixmap::fromImage(image);
}
