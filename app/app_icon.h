#pragma once

#include <QIcon>

class QPainter;

namespace zv {

// The tester's icon: a tank with a sound wave in its ullage. Paints it into the square of the
// given side at the painter's origin; the window's icon and the installed theme icons (PNG and
// SVG) all come from here.
void PaintAppIcon(QPainter& painter, double side);

// The icon drawn at the usual sizes.
QIcon MakeAppIcon();

}  // namespace zv
