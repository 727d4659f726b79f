// The per-user settings store: an INI file kept by QSettings under the organisation "Tenvik"
// and the application's name ($XDG_CONFIG_HOME/Tenvik/Zevodu.conf). Only the Settings dialog
// writes it, through WriteChanges.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "base/profile_reader.h"
#include "settings_file.h"

class QSettings;

namespace zv {

class CSettingsStore : public CProfileReader {
public:
    // The store of organisation "Tenvik" and the given application name.
    explicit CSettingsStore(const QString& application);
    // A store kept in the given INI file (tests, or a file named on the command line).
    static std::unique_ptr<CSettingsStore> FromFile(const QString& iniPath);
    ~CSettingsStore() override;

    // The stored integer, or the default when the value is absent or is not a whole number
    // within the 32-bit range (such a value is reported once on standard error).
    int GetProfileInt(const std::string& section, const std::string& key,
                      int defaultValue) const override;
    // The stored text, or the default when absent.
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const override;

    QString FileName() const;

    // Writes the changed values into the store's file, keeping every other line, and replaces
    // the file in one step; later reads see the new values. False, with a sentence naming the
    // file in error, when the file cannot be read or written; it is then left as it was.
    bool WriteChanges(const std::vector<CSettingChange>& changes, std::string& error);

private:
    explicit CSettingsStore(std::unique_ptr<QSettings> settings);
    std::unique_ptr<QSettings> m_settings;
};

// The application name the settings live under: the executable's base name.
QString SettingsApplicationName(const QString& executablePath);

}  // namespace zv
