// The per-user settings store: an INI file kept by QSettings under the organisation "Tenvik"
// and the application's name ($XDG_CONFIG_HOME/Tenvik/Zevodu.conf). The tester only reads it.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "base/profile_reader.h"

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

private:
    explicit CSettingsStore(std::unique_ptr<QSettings> settings);
    std::unique_ptr<QSettings> m_settings;
};

// The application name the settings live under: the executable's base name.
QString SettingsApplicationName(const QString& executablePath);

}  // namespace zv
