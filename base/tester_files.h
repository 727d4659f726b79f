// Where the tester keeps its own files, by the XDG base-directory rules, so that every layer
// and program can leave them alone.
#pragma once

#include <string>
#include <vector>

#include "output_file.h"

namespace zv {

// The delivered tester's executable name, which names its settings file.
inline constexpr const char* kTesterName = "Zevodu";

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty when neither is set.
std::string ConfigHomeFolder();
// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; empty when neither is set.
std::string DataHomeFolder();

// The settings file of the program named application: CONFIG/Tenvik/<application>.conf; empty
// without a configuration folder.
std::string SettingsFileOf(const std::string& application);
// The archive under a data folder: DATA/Tenvik/Zevodu-archive.sqlite.
std::string ArchiveFileUnder(const std::string& dataHome);

// The settings file of application and the archive database with its -wal and -shm files, where
// the tester keeps them by default: files no output of any program of the tester may replace.
std::vector<CProtectedFile> TesterOwnFiles(const std::string& application);

}  // namespace zv
