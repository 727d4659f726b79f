/*
 * Handles page-switching keys for a tabbed window. Window-wide shortcuts step through the tabs in
 * either direction, with auto-repeat. The same object filters key presses to both the window and
 * the tab widget. While locked, it swallows the tab widget's own Ctrl page keys, and it swallows
 * Return, Enter and Escape sent to the window itself.
 */
#include "sheet_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>
#include <QWidget>

namespace zv {

CSheetKeys::CSheetKeys(QWidget* window, QTabWidget* tabs, std::function<bool()> locked)
    : QObject(window), m_pWindow(window), m_pTabs(tabs), m_locked(std::move(locked)) {
    window->installEventFilter(this);
    tabs->installEventFilter(this);
    const auto add = [this, window](const QKeySequence& key, int direction) {
        auto* shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        // Held down, the key walks through the pages like the tab bar's own.
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, [this, direction] { Step(direction); });
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    add(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    // Shift+Tab arrives as Backtab, with or without Shift in the modifiers.
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    add(QKeySequence(Qt::CTRL | Qt::Key_Backtab), -1);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    add(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
}

bool CSheetKeys::Step(int direction) {
    const int count = m_pTabs->count();
    // An empty lock function counts as unlocked.
    if (count == 0 || (m_locked && m_locked())) {
        return false;
    }
    // Wraps around: with 5 tabs, stepping -1 from index 0 gives (0 - 1 + 5) % 5 = 4, and stepping
    // +1 from 4 gives 0.
    const int next = (m_pTabs->currentIndex() + direction + count) % count;
    m_pTabs->setCurrentIndex(next);
    // Reports whether the current index is really next afterwards.
    return m_pTabs->currentIndex() == next;
}

bool CSheetKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_pTabs && m_locked && m_locked()) {
        // The tab widget's own keys (Ctrl+Tab, Ctrl+PgDn ...) would leave a locked page.
        const bool control = (key->modifiers() & Qt::ControlModifier) != 0;
        switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                if (control) {
                    event->accept();
                    return true;
                }
                break;
            default:
                break;
        }
    }
    // Return, Enter and Escape sent to the window itself are consumed here and go no further.
    if (watched == m_pWindow) {
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                event->accept();
                return true;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zv
