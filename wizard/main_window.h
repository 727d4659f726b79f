// The application's main window: the test sheet while it runs. Progress bars find the status bar
// through it.
#pragma once

class QWidget;

namespace zv {

void SetMainWindow(QWidget* window);
// The main window, or none; forgets a main window once it has been destroyed.
QWidget* GetMainWindow();

}  // namespace zv
