#include "window_placement.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <iostream>

#include "window_state.h"

namespace zv {

bool RestoreWindowPlacement(QWidget& window, const CWindowState& state) {
    if (state.Geometry().empty() || !window.restoreGeometry(QByteArray::fromBase64(
                                        QByteArray::fromStdString(state.Geometry())))) {
        return false;
    }
    FitOnScreen(window);
    return true;
}

void FitOnScreen(QWidget& window) {
    if (window.isMaximized() || window.isFullScreen()) {
        return;
    }
    // A window kept on a larger or a second screen comes back whole on the one there is now.
    const QRect frame = window.frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect room = screen->availableGeometry();
    const QSize extra = frame.size() - window.size();
    const QSize fitted =
        window.size().boundedTo(room.size() - extra).expandedTo(window.minimumSize());
    if (fitted != window.size()) {
        window.resize(fitted);
    }
    // Inside the screen where the window fits; where it cannot, its title bar and left edge
    // stay in reach.
    const auto place = [](int start, int length, int roomStart, int roomLength) {
        if (length <= roomLength) {
            return std::clamp(start, roomStart, roomStart + roomLength - length);
        }
        return start >= roomStart && start < roomStart + roomLength ? start : roomStart;
    };
    const QSize outer = fitted + extra;
    const QRect placed(QPoint(place(frame.left(), outer.width(), room.left(), room.width()),
                              place(frame.top(), outer.height(), room.top(), room.height())),
                       outer);
    if (placed.topLeft() != frame.topLeft()) {
        window.move(placed.topLeft());
    }
}

void KeepWindowPlacement(const QWidget& window, CWindowState& state) {
    state.SetGeometry(window.saveGeometry().toBase64().toStdString());
    // Where the window stood is a convenience: failing to keep it must not keep it open.
    if (!state.Save()) {
        std::cerr << "Zevodu: the window's position could not be kept: " << state.Error() << "\n";
    }
}

}  // namespace zv
