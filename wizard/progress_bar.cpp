/*
 * A progress bar that lives in a pane of the main window's status bar. Attaching saves the pane's
 * text and writes the bar's own text into the pane. Relayout then places the bar to the right of
 * that text, across m_nPercent of the remaining width, and runs on every paint so the bar follows
 * a resized pane. Range, position and step calls do nothing until the bar is attached, and the
 * destructor restores the pane.
 */
#include "progress_bar.h"

#include <QFontMetrics>

#include "base/string_table.h"
#include "dlg_status_bar.h"
#include "main_window.h"

namespace zv {

// Hidden and unattached: m_bHasWindow stays false until AttachToPane succeeds.
CProgressBar::CProgressBar() : QProgressBar(nullptr) {
    QProgressBar::setVisible(false);
}

CProgressBar::CProgressBar(const QString& text, int percent, int maximum, bool smooth, int pane)
    : CProgressBar() {
    AttachToPane(text, percent, maximum, smooth, pane);
}

CProgressBar::CProgressBar(int textId, int percent, int maximum, bool smooth, int pane)
    : CProgressBar(QString::fromStdString(LoadString(textId)), percent, maximum, smooth, pane) {}

CProgressBar::~CProgressBar() {
    RestorePane();
}

// The status bar is found by an object name equal to kControlId in decimal; null when there is no
// main window or no such child.
CDlgStatusBar* CProgressBar::FindStatusBar() {
    QWidget* main = GetMainWindow();
    if (main == nullptr) {
        return nullptr;
    }
    return main->findChild<CDlgStatusBar*>(QString::number(CDlgStatusBar::kControlId));
}

bool CProgressBar::AttachToPane(const QString& text, int percent, int maximum, bool smooth,
                                int pane) {
    CDlgStatusBar* bar = FindStatusBar();
    // The pane must be an index the bar has: pane 3 on a three-pane bar leaves this bar hidden and
    // parentless.
    if (bar == nullptr || pane < 0 || pane >= bar->PaneCount()) {
        return false;
    }
    setParent(bar);
    setObjectName(QStringLiteral("1"));
    setTextVisible(false);
    // A stepped bar draws in blocks where the style supports it; smooth draws one band.
    setProperty("smooth", smooth);
    setGeometry(bar->GetItemRect(pane));
    m_bHasWindow = true;
    m_bShown = true;
    show();
    // SetBarRange and SetBarStep need m_bHasWindow, so they come only after it is set.
    SetBarRange(0, maximum, 1);
    SetBarStep(1);
    m_strBarText = text;
    m_nPercent = percent;
    m_nPaneIndex = pane;
    // Saved before Relayout overwrites the pane with the bar text, so RestorePane can put it back.
    m_strPaneText = bar->GetPaneText(pane);
    Relayout();
    return true;
}

bool CProgressBar::SetBarRange(int lower, int upper, int step) {
    if (!m_bHasWindow) {
        return false;
    }
    setRange(lower, upper);
    m_nStep = step;
    return true;
}

int CProgressBar::SetBarPos(int position) {
    if (!m_bHasWindow) {
        return 0;
    }
    m_bShown = true;
    show();
    const int previous = value();
    setValue(position);
    return previous;
}

int CProgressBar::SetBarStep(int step) {
    if (!m_bHasWindow) {
        return 0;
    }
    m_bShown = true;
    show();
    const int previous = m_nStep;
    m_nStep = step;
    return previous;
}

void CProgressBar::SetBarText(const QString& text) {
    m_strBarText = text;
    Relayout();
}

bool CProgressBar::Relayout() {
    CDlgStatusBar* bar = FindStatusBar();
    if (!m_bHasWindow || bar == nullptr || parentWidget() != bar) {
        return false;
    }
    // After RestorePane has cleared m_bShown, a later paint no longer overwrites the restored pane
    // text.
    if (m_bShown) {
        bar->SetPaneText(m_nPaneIndex, m_strBarText);
    }
    const QFontMetrics metrics(bar->font());
    const int textWidth = metrics.horizontalAdvance(m_strBarText);
    const int margin = 2 * metrics.horizontalAdvance(QLatin1Char(' '));

    // Edges as left, top, right (exclusive), bottom (exclusive), as the pane's rectangle has.
    const QRect pane = bar->GetItemRect(m_nPaneIndex);
    int left = pane.left();
    int right = pane.left() + pane.width();
    int top = pane.top();
    int bottom = pane.top() + pane.height();
    // Example: a pane at x 100 and 300 wide, a 60-pixel text and a 4-pixel space (margin 8) gives
    // left = 100 + 60 + 16 = 176.
    if (!m_strBarText.isEmpty()) {
        left += textWidth + 2 * margin;
    }
    // Continuing the example at 50 percent: right = 400 - (224 * 50) / 100 = 288. A 20-pixel-high
    // pane gives an inset of 2.
    right -= ((right - left) * (100 - m_nPercent)) / 100;
    if (right < left) {
        right = left;
    }
    const int inset = (bottom - top) / 10;
    top += inset;
    bottom -= inset;
    const QRect placed(left, top, right - left, bottom - top);
    // Skipping an unchanged rectangle keeps the Relayout done on each paint from moving the bar
    // again.
    if (placed == m_rcBar) {
        return true;
    }
    setGeometry(placed);
    m_rcBar = placed;
    return true;
}

void CProgressBar::RestorePane() {
    if (!m_bHasWindow) {
        return;
    }
    m_bShown = false;
    hide();
    const QString text =
        m_nPaneIndex == 0 ? QString::fromStdString(LoadString(kIdsReady)) : m_strPaneText;
    if (CDlgStatusBar* bar = FindStatusBar()) {
        bar->SetPaneText(m_nPaneIndex, text);
    }
}

void CProgressBar::paintEvent(QPaintEvent* event) {
    // The pane may have been resized since the bar was placed.
    Relayout();
    QProgressBar::paintEvent(event);
}

}  // namespace zv
