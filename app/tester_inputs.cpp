/*
 * Gathers the files that no output may overwrite. The board inputs come first, then the settings
 * file, then any replay recordings named under [Settings], then the archive database files, and
 * each entry carries a sentence naming it.
 */
#include "tester_inputs.h"

#include "acquisition/sim_boards.h"
#include "archive/archive.h"
#include "base/string_table.h"
#include "settings_store.h"

namespace zv {

std::vector<CProtectedFile> TesterInputFiles(const CSettingsStore& settings,
                                             const std::string& archiveFile) {
    std::vector<CProtectedFile> files = BoardInputFiles();
    const std::string settingsFile = settings.FileName().toStdString();
    if (!settingsFile.empty()) {
        files.push_back({settingsFile, FormatString(kIdsSettingsFileNamed, settingsFile)});
    }
    for (const char* key : {"Debug-Reference", "Debug-Test"}) {
        const std::string replay = settings.GetProfileString("Settings", key, "");
        if (!replay.empty()) {
            files.push_back({replay, FormatString(kIdsRecordingNamed, replay)});
        }
    }
    // An explicit archiveFile wins; otherwise the path comes from CArchiveConfig, which leaves it
    // empty when no data home is found.
    const std::string archive =
        archiveFile.empty() ? CArchiveConfig::Read(settings).m_strFile : archiveFile;
    for (CProtectedFile& file :
         DatabaseFiles(archive, FormatString(kIdsArchiveFileNamed, archive))) {
        files.push_back(std::move(file));
    }
    return files;
}

}  // namespace zv
