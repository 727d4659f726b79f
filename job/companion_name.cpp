/*
 * Builds the names of a job's companion files from its user file, one per suffix and tank.
 * Confines a stored companion name to the job's own folder, and lists the user file and its
 * companions as files no output may replace.
 */
#include "companion_name.h"

#include "base/c_locale.h"
#include "base/path_helpers.h"
#include "base/string_table.h"
#include "job_data.h"

#include <utility>

namespace zv {
namespace {

// Folder (with its closing slash) and base name of path; the extension, from the last dot
// of the last component, plays no part.
void SplitUserPath(const std::string& path, std::string& folder, std::string& base) {
    const std::string leaf = LeafOf(path);
    folder = path.substr(0, path.size() - leaf.size());
    base = leaf.substr(0, leaf.size() - ExtensionOf(leaf).size());
}

}  // namespace

std::string CompanionName(const std::string& userFile, const char* suffix, int tankIndex) {
    std::string folder;
    std::string base;
    SplitUserPath(userFile, folder, base);
    // Tank indexes count from zero but names from one: index 0 with suffix "cf" gives "Smith.cf1".
    return base + "." + FormatC("%s%li", suffix, static_cast<long>(tankIndex) + 1);
}

std::string CompanionPath(const std::string& userFile, const char* suffix, int tankIndex) {
    std::string folder;
    std::string base;
    SplitUserPath(userFile, folder, base);
    return folder + base + "." + FormatC("%s%li", suffix, static_cast<long>(tankIndex) + 1);
}

std::string StoredCompanionPath(const std::string& derivedPath, const std::string& storedName) {
    // Both slash kinds count as separators, so "..\\x\\Smith.ul2" keeps only "Smith.ul2".
    const std::size_t cut = storedName.find_last_of("/\\");
    const std::string leaf = cut == std::string::npos ? storedName : storedName.substr(cut + 1);
    // An empty, "." or ".." leaf names no file in the folder: the empty result is skipped by
    // JobFiles and makes ReadCompanion raise the first error again.
    if (leaf.empty() || leaf == "." || leaf == "..") {
        return {};
    }
    const std::string folder = FolderOf(derivedPath);
    // A root folder already ends in a slash, so "/" and "a.cf1" give "/a.cf1", not "//a.cf1".
    return (folder == "/" ? folder : folder + "/") + leaf;
}

std::vector<CProtectedFile> JobFiles(const std::string& userFile) {
    std::vector<CProtectedFile> files;
    if (userFile.empty()) {
        return files;
    }
    // With kTankCount at 4, the list holds 1 + 4 suffixes × 4 tanks = 17 entries.
    files.push_back({userFile, FormatString(kIdsJobFileNamed, userFile)});
    // "dl" is never written, but a file of that name beside the job still belongs to it.
    for (const char* suffix : {"cf", "ul", "dl", "pr"}) {
        for (int tank = 0; tank < kTankCount; ++tank) {
            const std::string path = CompanionPath(userFile, suffix, tank);
            files.push_back({path, FormatString(kIdsJobFileNamed, path)});
        }
    }
    return files;
}

std::vector<CProtectedFile> JobFiles(const std::string& userFile, const CTankArray& tanks) {
    std::vector<CProtectedFile> files = JobFiles(userFile);
    if (userFile.empty()) {
        return files;
    }
    for (int tank = 0; tank < kTankCount; ++tank) {
        const CTankInfo& record = tanks[static_cast<std::size_t>(tank)];
        const std::pair<const char*, const std::string*> stored[] = {
            {"cf", &record.m_strConfigFile},
            {"ul", &record.m_strSampleFile},
            {"dl", &record.m_strReservedFile},
            {"pr", &record.m_strPressureFile}};
        for (const auto& [suffix, name] : stored) {
            // Each stored name is resolved against the derived path of the same suffix and tank,
            // so it can only name a file in the user file's folder; it may repeat a path already
            // listed.
            const std::string path =
                StoredCompanionPath(CompanionPath(userFile, suffix, tank), *name);
            if (!path.empty()) {
                files.push_back({path, FormatString(kIdsJobFileNamed, path)});
            }
        }
    }
    return files;
}

}  // namespace zv
