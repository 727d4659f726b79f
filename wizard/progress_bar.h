// A progress bar placed in a pane of the main window's status bar, with a text to its left. It
// belongs to one lengthy operation; when it goes, the pane gets "Ready" (pane 0) or its earlier
// text back.
#pragma once

#include <QProgressBar>
#include <QRect>
#include <QString>

namespace zv {

class CDlgStatusBar;

class CProgressBar : public QProgressBar {
    Q_OBJECT

public:
    CProgressBar();
    CProgressBar(const QString& text, int percent = 100, int maximum = 100, bool smooth = false,
                 int pane = 0);
    // The text of the string-table entry (empty when there is none).
    CProgressBar(int textId, int percent = 100, int maximum = 100, bool smooth = false,
                 int pane = 0);
    ~CProgressBar() override;

    // Creates the bar in the pane of the main window's status bar; false when there is none.
    bool AttachToPane(const QString& text, int percent, int maximum, bool smooth, int pane);
    bool SetBarRange(int lower, int upper, int step);
    int SetBarPos(int position);
    int SetBarStep(int step);
    void SetBarText(const QString& text);
    // Hides the bar and puts the pane's text back.
    void RestorePane();
    // Places the bar right of its text, over percent of the room left, a tenth of the pane's
    // height in from top and bottom. False when there is no bar or no status bar.
    bool Relayout();

    // Whether the bar was created in a status bar.
    bool HasWindow() const { return m_bHasWindow; }
    QRect BarRect() const { return m_rcBar; }

    static CDlgStatusBar* FindStatusBar();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nPercent = 0;
    int m_nPaneIndex = 0;
    QString m_strBarText;
    QString m_strPaneText;
    QRect m_rcBar;
    int m_nStep = 1;
    bool m_bHasWindow = false;
    // Whether the bar shows: the window's visible style, which a hidden parent does not change.
    bool m_bShown = false;
};

}  // namespace zv
