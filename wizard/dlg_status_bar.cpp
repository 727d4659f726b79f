/*
 * Builds the status bar's panes, keeps the two lock indicators in step with a CLockKeyState, and
 * reads that state from Linux LED entries. The constructor makes pane 0 as a stretching label and
 * then one permanent label per id in kIndicatorIds, in that order. It starts a timer that calls
 * UpdateIndicators every 250 ms while the bar is visible. UpdateIndicators takes panes 1 and 2 as
 * Caps and Num, and the pane accessors range-check their index.
 */
#include "dlg_status_bar.h"

#include <QLabel>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "base/string_table.h"

namespace zv {
namespace {

// The order matters: UpdateIndicators treats pane i + 1 as keys[i], so the Caps id must come
// before the Num id.
constexpr int kIndicatorIds[] = {kIdsCaps, kIdsNum};
constexpr int kIdleIntervalMs = 250;

}  // namespace

CLedLockKeyState::CLedLockKeyState(std::string ledRoot) : m_strLedRoot(std::move(ledRoot)) {}

std::optional<bool> CLedLockKeyState::IsOn(Key key) const {
    // Matched as a suffix of the entry name, so any "input3::capslock"-style entry for any
    // keyboard counts.
    const std::string suffix = key == Key::Caps ? "::capslock" : "::numlock";
    std::error_code error;
    std::optional<bool> state;
    // With the error_code overload, a root that cannot be opened gives an empty loop, so the
    // result stays empty and the pane is hidden.
    for (const auto& entry : std::filesystem::directory_iterator(m_strLedRoot, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        std::ifstream file(entry.path() / "brightness");
        int brightness = 0;
        // An entry whose brightness file is missing or not a number adds nothing; brightness 0 and
        // 1 on two keyboards give true.
        if (file >> brightness) {
            // Several keyboards: the lock is on when any of them shows it.
            state = state.value_or(false) || brightness > 0;
        }
    }
    return state;
}

CDlgStatusBar::CDlgStatusBar(QWidget* parent, const CLockKeyState* lockState)
    : QStatusBar(parent), m_pLockState(lockState), m_pIdleTimer(new QTimer(this)) {
    setObjectName(QString::number(kControlId));
    setSizeGripEnabled(false);
    auto* message = new QLabel(this);
    message->setMinimumWidth(1);
    addWidget(message, 1);
    m_panes.push_back(message);
    for (const int id : kIndicatorIds) {
        auto* indicator = new QLabel(this);
        const QString text = QString::fromStdString(LoadString(id));
        indicator->setAlignment(Qt::AlignCenter);
        // The width fits the text plus two spaces, so the pane keeps its size while blanked.
        indicator->setMinimumWidth(indicator->fontMetrics().horizontalAdvance(text + "  "));
        indicator->setFrameShape(QFrame::Panel);
        indicator->setFrameShadow(QFrame::Sunken);
        // The text is kept on the property because the label itself is emptied while the lock is
        // off.
        indicator->setProperty("indicatorText", text);
        addPermanentWidget(indicator);
        m_panes.push_back(indicator);
    }
    m_pIdleTimer->setInterval(kIdleIntervalMs);
    // The timer is a child of the bar, so it stops with it; a hidden bar skips the work.
    connect(m_pIdleTimer, &QTimer::timeout, this, [this] {
        if (isVisible()) {
            UpdateIndicators();
        }
    });
    m_pIdleTimer->start();
    // Gives the indicators their state at once rather than after the first tick.
    UpdateIndicators();
}

CDlgStatusBar::~CDlgStatusBar() = default;

void CDlgStatusBar::SetPaneText(int pane, const QString& text) {
    if (pane >= 0 && pane < PaneCount()) {
        m_panes[pane]->setText(text);
    }
}

QString CDlgStatusBar::GetPaneText(int pane) const {
    return pane >= 0 && pane < PaneCount() ? m_panes[pane]->text() : QString();
}

bool CDlgStatusBar::IsPaneShown(int pane) const {
    return pane >= 0 && pane < PaneCount() && !m_panes[pane]->isHidden();
}

QRect CDlgStatusBar::GetItemRect(int pane) const {
    return pane >= 0 && pane < PaneCount() ? m_panes[pane]->geometry() : QRect();
}

void CDlgStatusBar::SetLockKeyState(const CLockKeyState* lockState) {
    m_pLockState = lockState;
    UpdateIndicators();
}

void CDlgStatusBar::UpdateIndicators() {
    const CLockKeyState::Key keys[] = {CLockKeyState::Key::Caps, CLockKeyState::Key::Num};
    for (int i = 0; i < 2; ++i) {
        const std::optional<bool> state =
            m_pLockState != nullptr ? m_pLockState->IsOn(keys[i]) : std::nullopt;
        QLabel* pane = m_panes[i + 1];
        // A lock whose state the system does not tell gets no pane: an empty box would read as
        // "off".
        if (pane->isHidden() == state.has_value()) {
            pane->setHidden(!state.has_value());
        }
        const QString text =
            state.value_or(false) ? pane->property("indicatorText").toString() : QString();
        // Compared first so an unchanged pane is not set again four times a second.
        if (pane->text() != text) {
            pane->setText(text);
        }
    }
}

}  // namespace zv
