#include "settings_store.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>

#include "edited_file.h"

namespace zv {
namespace {

QString KeyPath(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

// QSettings reads an unquoted value with commas as a list; the user meant the text.
QString AsText(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QStringList) {
        return value.toStringList().join(", ");
    }
    return value.toString();
}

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

CSettingsStore::CSettingsStore(const QString& application)
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Tenvik"), application)) {}

CSettingsStore::CSettingsStore(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings)) {}

CSettingsStore::~CSettingsStore() = default;

std::unique_ptr<CSettingsStore> CSettingsStore::FromFile(const QString& iniPath) {
    return std::unique_ptr<CSettingsStore>(
        new CSettingsStore(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)));
}

int CSettingsStore::GetProfileInt(const std::string& section, const std::string& key,
                                  int defaultValue) const {
    const QString path = KeyPath(section, key);
    const QVariant value = m_settings->value(path);
    if (!value.isValid()) {
        return defaultValue;
    }
    const QString text = AsText(value).trimmed();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, 10);
    if (!ok || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max()) {
        ReportOnce(m_settings->fileName(), path, text, defaultValue);
        return defaultValue;
    }
    return static_cast<int>(number);
}

std::string CSettingsStore::GetProfileString(const std::string& section, const std::string& key,
                                             const std::string& defaultValue) const {
    const QVariant value = m_settings->value(KeyPath(section, key));
    if (!value.isValid()) {
        return defaultValue;
    }
    return AsText(value).toStdString();
}

QString CSettingsStore::FileName() const {
    return m_settings->fileName();
}

bool CSettingsStore::WriteChanges(const std::vector<CSettingChange>& changes, std::string& error) {
    const QString path = FileName();
    std::string text;
    bool exists = false;
    if (!ReadEditedFile(path, kSettingsFile, kMaxSettingsBytes, text, exists, error) ||
        !ReplaceEditedFile(path, kSettingsFile, ApplySettingChanges(text, changes), error)) {
        return false;
    }
    // The store caches the file; it must read the new text before the next value is asked for.
    m_settings->sync();
    return true;
}

QString SettingsApplicationName(const QString& executablePath) {
    return QFileInfo(executablePath).completeBaseName();
}

}  // namespace zv
