/*
 * Writes the main window's title from the job's file name, its modified mark, the caption and the
 * date. A timer calls Update every minute, and SetJob and SetClock call it on a change. Text
 * rebuilds the whole string each time from the stored job state and the injected clock.
 */
#include "sheet_title.h"

#include <QTimer>
#include <QWidget>
#include <filesystem>

#include "base/c_locale.h"
#include "base/string_table.h"

namespace zv {
namespace {

// The date in the title is refreshed this often, so it turns over at midnight.
constexpr int kDateRefreshMs = 60 * 1000;

std::string TitleDate(std::time_t now) {
    std::tm local{};
    char date[64] = "";
    // Returns an empty date when the time cannot be converted to local time, or when strftime
    // returns 0 because the result does not fit the 64-byte buffer.
    if (localtime_r(&now, &local) == nullptr) {
        return {};
    }
    const std::string format = LoadString(kIdsTitleDate);
    // The date is formatted while the C-locale scope object is alive.
    const CCLocaleScope cLocale;
    if (std::strftime(date, sizeof date, format.c_str(), &local) == 0) {
        return {};
    }
    return date;
}

}  // namespace

CSheetTitle::CSheetTitle(QWidget* window, std::function<std::time_t()> clock)
    : QObject(window),
      m_pWindow(window),
      m_clock(std::move(clock)),
      m_pDateTimer(new QTimer(this)) {
    m_pDateTimer->setInterval(kDateRefreshMs);
    connect(m_pDateTimer, &QTimer::timeout, this, &CSheetTitle::Update);
    m_pDateTimer->start();
    Update();
}

void CSheetTitle::SetClock(std::function<std::time_t()> clock) {
    m_clock = std::move(clock);
    Update();
}

void CSheetTitle::SetJob(const std::string& userFile, bool modified) {
    // An unchanged file and flag return early, so repeated calls do not rewrite the title.
    if (userFile == m_strUserFile && modified == m_bModified) {
        return;
    }
    m_strUserFile = userFile;
    m_bModified = modified;
    Update();
}

void CSheetTitle::Update() {
    m_pWindow->setWindowTitle(Text());
}

QString CSheetTitle::Text() const {
    // The file's name alone: its folder is on the User Info page.
    const std::string name = m_strUserFile.empty()
                                 ? LoadString(kIdsTitleUntitled)
                                 : std::filesystem::path(m_strUserFile).filename().string();
    // A modified job at a path ending in a.usr gives "a.usr* - ", then the caption and the date;
    // the date is decoded as local 8-bit text, the encoding strftime produced.
    return QString::fromStdString(name) + (m_bModified ? QStringLiteral("*") : QString()) +
           QStringLiteral(" - ") + QString::fromStdString(LoadString(kIdsSheetTitle)) +
           QStringLiteral(" - ") + QString::fromLocal8Bit(TitleDate(m_clock()).c_str());
}

}  // namespace zv
