/*
 * Keeps the main window in a function-local QPointer, which Qt sets to null when that window is
 * destroyed.
 */
#include "main_window.h"

#include <QPointer>
#include <QWidget>

namespace zv {
namespace {

QPointer<QWidget>& MainWindowSlot() {
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

void SetMainWindow(QWidget* window) {
    MainWindowSlot() = window;
}

QWidget* GetMainWindow() {
    return MainWindowSlot().data();
}

}  // namespace zv
