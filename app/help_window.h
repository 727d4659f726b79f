// The manual in a window of its own: the README the tester was built from, as formatted text
// with a find line. F1 in the sheet shows it.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;

namespace zv {

class CVerizoPsh;

// The manual's Markdown as built into the program; empty when it is not there.
QString ManualText();

class CHelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit CHelpWindow(QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return m_pBrowser; }
    QLineEdit* FindLine() const { return m_pFind; }
    // Selects the next place the find line's text appears (the previous one when backward),
    // going round at the end; false, and said beside the line, when it appears nowhere.
    bool FindNext(bool backward = false);
    // Shows the section under the heading at the top of the window; the manual's top for an
    // empty heading or one the manual does not have.
    void ShowSection(const QString& heading);

private:
    QTextBrowser* m_pBrowser;
    QLineEdit* m_pFind;
    QLabel* m_pFindResult;
};

// Shows the help window of the window given, made at the first call and brought to the front
// after.
CHelpWindow& ShowManual(QWidget* window);
// F1 and Help > Manual of the sheet show its help window.
void InstallManual(CVerizoPsh& sheet);

}  // namespace zv
