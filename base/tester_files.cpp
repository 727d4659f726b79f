/*
 * Finds the tester's own files by the XDG base-directory rules so callers can keep them from being
 * replaced. XdgFolder takes a variable's value when it is absolute and otherwise falls back to
 * HOME plus a fixed suffix. It returns empty when HOME is unset or empty, and the config and data
 * folder functions pass that empty result on. TesterOwnFiles then leaves out the settings file or
 * the archive files whenever their folder came back empty.
 */
#include "tester_files.h"

#include <cstdlib>

#include "string_table.h"

namespace zv {
namespace {

// A relative XDG folder is invalid and ignored, as the base-directory rules say.
std::string XdgFolder(const char* variable, const char* underHome) {
    const char* folder = std::getenv(variable);
    if (folder != nullptr && folder[0] == '/') {
        return folder;
    }
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, so no path such as "/.config" rooted at the filesystem root
    // is ever made.
    if (home == nullptr || home[0] == '\0') {
        return {};
    }
    return std::string(home) + underHome;
}

}  // namespace

std::string ConfigHomeFolder() {
    return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

std::string DataHomeFolder() {
    return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

std::string SettingsFileOf(const std::string& application) {
    const std::string folder = ConfigHomeFolder();
    return folder.empty() ? std::string() : folder + "/Tenvik/" + application + ".conf";
}

std::string ArchiveFileUnder(const std::string& dataHome) {
    return dataHome + "/Tenvik/Zevodu-archive.sqlite";
}

std::vector<CProtectedFile> TesterOwnFiles(const std::string& application) {
    std::vector<CProtectedFile> files;
    if (const std::string settings = SettingsFileOf(application); !settings.empty()) {
        files.push_back({settings, FormatString(kIdsSettingsFileNamed, settings)});
    }
    if (const std::string data = DataHomeFolder(); !data.empty()) {
        const std::string archive = ArchiveFileUnder(data);
        for (CProtectedFile& file :
             DatabaseFiles(archive, FormatString(kIdsArchiveFileNamed, archive))) {
            files.push_back(std::move(file));
        }
    }
    return files;
}

}  // namespace zv
