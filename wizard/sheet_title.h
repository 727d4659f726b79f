// The main window's title, as desktop programs write theirs: the job's file name with a mark
// for unsaved changes, then the tester's caption and today's date ("Acme.usr* - Tenvik Tank
// Test - Date: 12/16/26"). The date is read again every minute, so it turns over at midnight.
#pragma once

#include <QObject>
#include <QString>
#include <ctime>
#include <functional>
#include <string>

class QTimer;
class QWidget;

namespace zv {

class CSheetTitle : public QObject {
    Q_OBJECT

public:
    // window: whose title is written; clock: where today's date comes from.
    CSheetTitle(QWidget* window, std::function<std::time_t()> clock);

    void SetClock(std::function<std::time_t()> clock);
    // The job's user file (empty: none yet) and whether it has unsaved changes.
    void SetJob(const std::string& userFile, bool modified);
    // Writes the title afresh.
    void Update();
    // The title as written.
    QString Text() const;

private:
    QWidget* m_pWindow;
    std::function<std::time_t()> m_clock;
    QTimer* m_pDateTimer;
    std::string m_strUserFile;
    bool m_bModified = false;
};

}  // namespace zv
