/*
 * Keeps the per-user settings file's values in memory and serves them to readers by section and
 * key. Load reads the file up to a size limit and Parse decodes it into m_values. A read failure
 * other than a missing file is kept in m_strLoadError, and that blocks WriteChanges until Reload
 * succeeds. WriteChanges reads the file again, applies only the requested changes, replaces the
 * file, and then parses the new text, so the store and the disk stay in step after a save.
 */
#include "settings_store.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>

#include "base/bounded_file.h"
#include "edited_file.h"

namespace zv {
namespace {

// The static set is shared by every store and guarded by the mutex, so each bad file and key pair
// is reported once per process, however often it is read.
void ReportOnce(const QString& file, const QString& key, const QString& text, int fallback) {
    static std::mutex lock;
    static std::set<QString> reported;
    const std::lock_guard<std::mutex> guard(lock);
    if (!reported.insert(file + '|' + key).second) {
        return;
    }
    std::fprintf(stderr,
                 "Zevodu: the setting %s in %s holds \"%s\", which is not a whole number; "
                 "using %d instead.\n",
                 qPrintable(key), qPrintable(file), qPrintable(text), fallback);
}

// A settings file is a page of text; anything larger is not one.
constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;
constexpr const char* kSettingsFile = "the settings file";

}  // namespace

// Where QSettings keeps the user's file of an organisation and application on this platform.
CSettingsStore::CSettingsStore(const QString& application)
    : CSettingsStore(CPath{QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/Tenvik/") + application + QStringLiteral(".conf")}) {}

// Loads at once, so every getter can be used right after construction.
CSettingsStore::CSettingsStore(CPath path) : m_strPath(std::move(path.m_str)) {
    Load();
}

CSettingsStore::~CSettingsStore() = default;

std::unique_ptr<CSettingsStore> CSettingsStore::FromFile(const QString& iniPath) {
    return std::unique_ptr<CSettingsStore>(new CSettingsStore(CPath{iniPath}));
}

void CSettingsStore::Load() {
    const CFileReadResult read = ReadRegularFile(m_strPath.toStdString(), kMaxSettingsBytes);
    // A missing file is not an error: every getter gives its default, and the first save creates
    // the file.
    if (read.m_error == EFileReadError::open && read.m_nErrno == ENOENT) {
        Parse({});
        return;
    }
    if (!read.Ok()) {
        m_strLoadError = "The settings file " + m_strPath.toStdString() +
                         " cannot be read: " + read.Reason(kMaxSettingsBytes) + ".";
        Parse({});
        return;
    }
    Parse(read.m_strText);
}

void CSettingsStore::Parse(const std::string& text) {
    m_values = ReadSettingValues(text);
    // The file is UTF-8; a byte that is not becomes a replacement character, never a raw byte.
    for (auto& entry : m_values) {
        entry.second = QString::fromUtf8(entry.second.data(), static_cast<qsizetype>(entry.second.size()))
                           .toStdString();
    }
}

const std::string* CSettingsStore::Find(const std::string& section, const std::string& key) const {
    const auto it = m_values.find({section, key});
    return it != m_values.end() ? &it->second : nullptr;
}

int CSettingsStore::GetProfileInt(const std::string& section, const std::string& key,
                                  int defaultValue) const {
    const std::string* value = Find(section, key);
    if (value == nullptr) {
        return defaultValue;
    }
    // For example, "  12 " reads as 12. "12abc" or a value beyond the int range returns the
    // default, and the first such read is reported on stderr.
    const QString text = QString::fromStdString(*value).trimmed();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, 10);
    if (!ok || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max()) {
        ReportOnce(m_strPath, QString::fromStdString(section + '/' + key), text, defaultValue);
        return defaultValue;
    }
    return static_cast<int>(number);
}

std::string CSettingsStore::GetProfileString(const std::string& section, const std::string& key,
                                             const std::string& defaultValue) const {
    const std::string* value = Find(section, key);
    return value != nullptr ? *value : defaultValue;
}

// The error is cleared first so that a read that now succeeds lifts the block on writing; a read
// that fails again sets it anew.
void CSettingsStore::Reload() {
    m_strLoadError.clear();
    Load();
}

QString CSettingsStore::FileName() const {
    return m_strPath;
}

bool CSettingsStore::WriteChanges(const std::vector<CSettingChange>& changes, std::string& error,
                                  const std::vector<CProtectedFile>& inputs,
                                  CErrorReporter* watcher) {
    const QString path = FileName();
    if (!m_strLoadError.empty()) {
        // What could not be read cannot be edited line by line: writing would lose it.
        error = m_strLoadError + " It was left unchanged.";
        return false;
    }
    std::string text;
    bool exists = false;
    // The file is read again here rather than rebuilt from m_values. This keeps lines the store
    // never parsed, and any changes made to the file since it was loaded.
    if (!ReadEditedFile(path, kSettingsFile, kMaxSettingsBytes, text, exists, error)) {
        return false;
    }
    const std::string changed = ApplySettingChanges(text, changes);
    if (!ReplaceEditedFile(path, kSettingsFile, changed, error, inputs, watcher)) {
        return false;
    }
    // Runs only after the replacement succeeded, so a failed write leaves the values in memory as
    // they were.
    Parse(changed);
    return true;
}

QString SettingsApplicationName(const QString& executablePath) {
    // For example, "/opt/app/tester.bin" gives "tester", the name used for the settings file.
    return QFileInfo(executablePath).completeBaseName();
}

}  // namespace zv
