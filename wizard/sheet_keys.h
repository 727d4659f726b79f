// The window's keys that belong to no menu: Ctrl+Tab and Ctrl+PgDn to the next page, Ctrl+Shift+
// Tab and Ctrl+PgUp to the one before, from wherever the focus is (the tank list and the page
// fields would otherwise take them as their own). While a run holds the pages they do nothing, and
// neither do the tab bar's own. Enter and Escape close nothing and press no button in the window.
#pragma once

#include <QObject>
#include <functional>

class QTabWidget;
class QWidget;

namespace zv {

class CSheetKeys : public QObject {
    Q_OBJECT

public:
    // window: where the keys are heard; tabs: the pages they move between; locked: whether a
    // run holds the pages now.
    CSheetKeys(QWidget* window, QTabWidget* tabs, std::function<bool()> locked);

    // Moves to the next page (or the one before), round at the ends; false while locked.
    bool Step(int direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pWindow;
    QTabWidget* m_pTabs;
    std::function<bool()> m_locked;
};

}  // namespace zv
