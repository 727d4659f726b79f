// The status bar at the foot of the test sheet: a stretching message pane and the "CAPS" and
// "NUM" indicator panes, which show their text while the lock is on and are blank otherwise. An
// indicator whose lock state the system does not report is hidden.
#pragma once

#include <QRect>
#include <QStatusBar>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QTimer;

namespace zv {

// The toggle state of a lock key, or none where the platform does not report it.
class CLockKeyState {
public:
    enum class Key { Caps, Num };
    virtual ~CLockKeyState() = default;
    virtual std::optional<bool> IsOn(Key key) const = 0;
};

// Reads the keyboard LEDs that Linux publishes under /sys/class/leds (input*::capslock,
// input*::numlock); none when there are no such entries.
class CLedLockKeyState : public CLockKeyState {
public:
    explicit CLedLockKeyState(std::string ledRoot = "/sys/class/leds");
    std::optional<bool> IsOn(Key key) const override;

private:
    std::string m_strLedRoot;
};

class CDlgStatusBar : public QStatusBar {
    Q_OBJECT

public:
    // The platform's status-bar control number; the progress bar finds the bar by it.
    static constexpr int kControlId = 59393;

    // lockState: where the indicators take the lock state from; none hides them.
    explicit CDlgStatusBar(QWidget* parent, const CLockKeyState* lockState = nullptr);
    ~CDlgStatusBar() override;

    // Number of panes: 0 the message pane, 1 "CAPS", 2 "NUM".
    int PaneCount() const { return static_cast<int>(m_panes.size()); }
    void SetPaneText(int pane, const QString& text);
    QString GetPaneText(int pane) const;
    // Whether the pane takes its place in the bar (a hidden indicator takes none).
    bool IsPaneShown(int pane) const;
    // The pane's rectangle in the bar's own coordinates; empty for an unknown pane.
    QRect GetItemRect(int pane) const;

    // Shows, blanks or hides the indicators from the current lock state; runs on a short timer
    // while the bar is shown, as the idle update did.
    void UpdateIndicators();
    void SetLockKeyState(const CLockKeyState* lockState);

private:
    std::vector<QLabel*> m_panes;
    const CLockKeyState* m_pLockState;
    QTimer* m_pIdleTimer;
};

}  // namespace zv
