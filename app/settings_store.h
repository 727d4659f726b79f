// The per-user settings store: an INI file under the organisation "Tenvik" and the application's
// name ($XDG_CONFIG_HOME/Tenvik/Zevodu.conf), read in QSettings' INI format. Only the Settings
// dialog writes it, through WriteChanges, and the tester once, its own id (EnsureTesterId).
//
// The file is read like every file handed to the tester (without blocking, regular files only,
// at most 1 MB) and parsed in memory, so that a FIFO, a folder or /dev/zero in its place never
// hangs the tester and no copy of the user's settings is ever left in a temporary folder. A missing file means the defaults; a file that exists but cannot be
// read gives the defaults too, with LoadError saying why, and is never written over.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "base/profile_reader.h"
#include "settings_file.h"

namespace zv {

class CErrorReporter;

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

    // Reads the file again: what another program wrote since is seen.
    void Reload();

    QString FileName() const;
    // Why the file that exists could not be read, in one sentence naming it; empty when it was
    // read or is absent.
    const std::string& LoadError() const { return m_strLoadError; }

    // Writes the changed values into the store's file, keeping every other line, and replaces
    // the file in one step; later reads see the new values. False, with a sentence naming the
    // file in error, when the file cannot be read or written, or could not be read when the
    // store was made; it is then left as it was. Never written over one of inputs. watcher,
    // when given, hears of the replacement just before it.
    bool WriteChanges(const std::vector<CSettingChange>& changes, std::string& error,
                      const std::vector<CProtectedFile>& inputs = {},
                      CErrorReporter* watcher = nullptr);

private:
    struct CPath {
        QString m_str;
    };
    explicit CSettingsStore(CPath path);
    // Reads the file into m_values; with no file or an unreadable one, no values at all.
    void Load();
    // Parses text as the store's values.
    void Parse(const std::string& text);

    // The stored text of a key, or null when it is absent.
    const std::string* Find(const std::string& section, const std::string& key) const;

    QString m_strPath;
    std::string m_strLoadError;
    std::map<std::pair<std::string, std::string>, std::string> m_values;
};

// The application name the settings live under: the executable's base name.
QString SettingsApplicationName(const QString& executablePath);

}  // namespace zv
