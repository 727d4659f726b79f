#include "help_window.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "wizard/verizo_psh.h"

// The resource's initialiser is a global name, out of reach from inside the namespace.
static void InitManualResource() {
    Q_INIT_RESOURCE(manual);
}

namespace zv {
namespace {

// The manual's own size on a screen that has room for it.
constexpr int kWidth = 900;
constexpr int kHeight = 700;

// A heading's link name as the manual's links spell it: lower case, spaces as dashes, no
// punctuation.
QString HeadingAnchor(const QString& heading) {
    QString anchor;
    for (const QChar c : heading.toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) {
            anchor += c;
        } else if (c == QLatin1Char(' ')) {
            anchor += QLatin1Char('-');
        }
    }
    return anchor;
}

// The manual's links within itself name headings, which the Markdown reader gives no anchors.
bool ScrollToHeading(QTextBrowser& browser, const QString& anchor) {
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0 && HeadingAnchor(block.text()) == anchor) {
            QTextCursor cursor(block);
            // Scrolled to the end first, the heading then comes to stand at the top.
            browser.verticalScrollBar()->setValue(browser.verticalScrollBar()->maximum());
            browser.setTextCursor(cursor);
            browser.ensureCursorVisible();
            return true;
        }
    }
    return false;
}

}  // namespace

QString ManualText() {
    InitManualResource();
    QFile file(QStringLiteral(":/manual/README.md"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

CHelpWindow::CHelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_pBrowser(new QTextBrowser(this)),
      m_pFind(new QLineEdit(this)),
      m_pFindResult(new QLabel(this)) {
    setWindowTitle(tr("Zevodu Manual"));
    m_pBrowser->setObjectName(QStringLiteral("manual"));
    // Links to other files of the source tree lead nowhere here; web links open in the browser.
    m_pBrowser->setOpenLinks(false);
    const QString text = ManualText();
    if (text.isEmpty()) {
        m_pBrowser->setPlainText(
            tr("The manual was not built into this program. It is the "
               "README.md file of the tester's sources."));
    } else {
        // The manual speaks of placeholders such as <file>: text, never markup.
        m_pBrowser->document()->setMarkdown(
            text, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                  QTextDocument::MarkdownNoHTML));
    }
    // The reader leaves the cursor at the end of what it read: the window opens at the top.
    ShowSection(QString());
    connect(m_pBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
            QDesktopServices::openUrl(url);
        } else if (url.path().isEmpty() && url.hasFragment()) {
            ScrollToHeading(*m_pBrowser, url.fragment());
        }
    });

    m_pFind->setObjectName(QStringLiteral("find"));
    m_pFind->setPlaceholderText(tr("Find in the manual"));
    m_pFind->setClearButtonEnabled(true);
    auto* label = new QLabel(tr("&Find:"), this);
    label->setBuddy(m_pFind);
    auto* next = new QPushButton(tr("&Next"), this);
    auto* previous = new QPushButton(tr("&Previous"), this);
    m_pFindResult->setObjectName(QStringLiteral("findResult"));
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(label);
    findRow->addWidget(m_pFind, 1);
    findRow->addWidget(next);
    findRow->addWidget(previous);
    findRow->addWidget(m_pFindResult);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(m_pBrowser, 1);

    connect(m_pFind, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(previous, &QPushButton::clicked, this, [this] { FindNext(true); });
    connect(m_pFind, &QLineEdit::textChanged, m_pFindResult, &QLabel::clear);
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Find)) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] {
            m_pFind->setFocus();
            m_pFind->selectAll();
        });
    }
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::FindNext)) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] { FindNext(); });
    }
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::FindPrevious)) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] { FindNext(true); });
    }
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);

    QSize size(kWidth, kHeight);
    if (const QScreen* screen =
            parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    }
    resize(size);
}

void CHelpWindow::ShowSection(const QString& heading) {
    if (!heading.isEmpty() && ScrollToHeading(*m_pBrowser, HeadingAnchor(heading))) {
        return;
    }
    m_pBrowser->moveCursor(QTextCursor::Start);
    m_pBrowser->verticalScrollBar()->setValue(0);
}

bool CHelpWindow::FindNext(bool backward) {
    const QString wanted = m_pFind->text();
    if (wanted.isEmpty()) {
        m_pFindResult->clear();
        return false;
    }
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_pBrowser->find(wanted, flags)) {
        m_pFindResult->clear();
        return true;
    }
    // Round again from the other end.
    QTextCursor cursor = m_pBrowser->textCursor();
    cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    m_pBrowser->setTextCursor(cursor);
    if (m_pBrowser->find(wanted, flags)) {
        m_pFindResult->clear();
        return true;
    }
    m_pFindResult->setText(tr("Not found"));
    return false;
}

CHelpWindow& ShowManual(QWidget* window) {
    auto* help = window != nullptr
                     ? window->findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly)
                     : nullptr;
    if (help == nullptr) {
        help = new CHelpWindow(window);
    }
    help->show();
    help->raise();
    help->activateWindow();
    return *help;
}

void InstallManual(CVerizoPsh& sheet) {
    // Opened from a page, the manual shows what it says of that page.
    sheet.SetManualHandler([&sheet] {
        // Asked before the manual's window takes the focus.
        const QString section = sheet.ManualSection();
        ShowManual(&sheet).ShowSection(section);
    });
}

}  // namespace zv
