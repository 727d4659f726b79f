// What the Settings and Input dialog tests share: a folder of files per test case, and typing
// into a field as a user does.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace zv::testing {

// Each case has files of its own: QSettings keeps what it read of a file by its path and reads it
// again only when the file's size or time differs, and a rewrite of the same size within one
// clock tick of the file system shows neither.
class CCaseFolders {
public:
    // Starts the next case with an empty folder; false when it cannot be made.
    bool Next() { return QDir(m_dir.path()).mkpath(QString::number(++m_nCase)); }
    QString Path(const QString& name) const {
        return m_dir.filePath(QString::number(m_nCase) + QLatin1Char('/') + name);
    }
    // A path outside every case's folder.
    QString Shared(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    int m_nCase = 0;
};

// Focuses the field, selects what it holds and types the new text.
inline void TypeInto(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

}  // namespace zv::testing
