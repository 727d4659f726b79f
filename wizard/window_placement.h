// Where the window stands on screen: put back where it stood last time, whole on the screen there
// is now, and kept when it closes.
#pragma once

class QWidget;

namespace zv {

class CWindowState;

// Puts window where state says it stood, then fits it onto the screen; false when state keeps no
// usable place (the window then stays where it is).
bool RestoreWindowPlacement(QWidget& window, const CWindowState& state);

// Shrinks and moves a window that is not maximized into the screen it stands on.
void FitOnScreen(QWidget& window);

// Keeps where window stands in state and writes it; a failure is only told on the error output,
// since it must not keep the window open.
void KeepWindowPlacement(const QWidget& window, CWindowState& state);

}  // namespace zv
