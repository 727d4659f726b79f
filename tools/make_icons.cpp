// make_icons: writes the tester's theme icons from the window's own icon painter, so the icons
// the desktop shows and the one in the window's title bar never drift apart.
//
//   make_icons OUTDIR   writes OUTDIR/NxN/apps/ICON.png for the usual sizes and
//                       OUTDIR/scalable/apps/ICON.svg
//
// The output is the same bytes on every run (no dates, no random ids), so a package built twice
// carries the same icons.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "app/app_icon.h"

namespace {

constexpr const char* kIconName = "com.tenvik.zevodu";
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int kSvgSide = 32;

bool WritePng(const QString& folder, int size) {
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "make_icons: cannot create %s\n", qPrintable(dir));
        return false;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        zv::PaintAppIcon(painter, size);
    }
    const QString file = QStringLiteral("%1/%2.png").arg(dir, kIconName);
    if (!image.save(file, "PNG")) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

bool WriteSvg(const QString& folder) {
    const QString dir = folder + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "make_icons: cannot create %s\n", qPrintable(dir));
        return false;
    }
    const QString file = QStringLiteral("%1/%2.svg").arg(dir, kIconName);
    QSvgGenerator svg;
    svg.setFileName(file);
    svg.setTitle(QStringLiteral("Zevodu"));
    svg.setDescription(QStringLiteral("A tank with a sound wave in its ullage"));
    svg.setSize(QSize(kSvgSide, kSvgSide));
    svg.setViewBox(QRect(0, 0, kSvgSide, kSvgSide));
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
        return false;
    }
    zv::PaintAppIcon(painter, kSvgSide);
    // end() flushes the file; the generator reports no write error, so check what landed.
    painter.end();
    if (QFileInfo(file).size() <= 0) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("Usage: make_icons OUTDIR\n", stderr);
        return 2;
    }
    // Painting needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const int size : kSizes) {
        if (!WritePng(folder, size)) {
            return 1;
        }
    }
    return WriteSvg(folder) ? 0 : 1;
}
