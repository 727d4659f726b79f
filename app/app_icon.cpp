/*
 * Draws the icon once with vector paths in a 32-unit square scaled to the requested side, and
 * MakeAppIcon renders it into transparent 16, 32, 48 and 64 pixel pixmaps of one QIcon.
 */
#include "app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zv {
namespace {

QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    PaintAppIcon(painter, size);
    return pixmap;
}

}  // namespace

void PaintAppIcon(QPainter& painter, double side) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are in 32 units: at side 64 the body (3, 6, 26, 22) covers x 6 to 58.
    painter.scale(side / 32.0, side / 32.0);
    // The tank: a rounded body, the product in its lower half.
    const QRectF body(3, 6, 26, 22);
    painter.setPen(QPen(QColor(30, 50, 90), 1.5));
    painter.setBrush(QColor(220, 228, 240));
    painter.drawRoundedRect(body, 6, 6);
    QPainterPath product;
    product.addRoundedRect(body, 6, 6);
    QPainterPath lower;
    lower.addRect(QRectF(3, 18, 26, 10));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 110, 180));
    // Intersecting the rounded body with the band from y 18 down keeps the rounded bottom corners
    // of the fill.
    painter.drawPath(product.intersected(lower));
    // The sound wave in the ullage.
    QPainterPath wave;
    wave.moveTo(6, 12);
    // Five 4-unit periods take the wave from x 6 to x 26.
    for (int i = 0; i < 5; ++i) {
        const double x = 6 + i * 4;
        wave.cubicTo(x + 1, 8, x + 1, 8, x + 2, 12);
        wave.cubicTo(x + 3, 16, x + 3, 16, x + 4, 12);
    }
    painter.setPen(QPen(QColor(200, 40, 40), 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wave);
    painter.restore();
}

QIcon MakeAppIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64}) {
        icon.addPixmap(DrawIcon(size));
    }
    return icon;
}

}  // namespace zv
