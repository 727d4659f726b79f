#include "companion_name.h"

#include "base/c_locale.h"
#include "base/path_helpers.h"
#include "base/string_table.h"
#include "job_data.h"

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
    return base + "." + FormatC("%s%li", suffix, static_cast<long>(tankIndex) + 1);
}

std::string CompanionPath(const std::string& userFile, const char* suffix, int tankIndex) {
    std::string folder;
    std::string base;
    SplitUserPath(userFile, folder, base);
    return folder + base + "." + FormatC("%s%li", suffix, static_cast<long>(tankIndex) + 1);
}

std::vector<CProtectedFile> JobFiles(const std::string& userFile) {
    std::vector<CProtectedFile> files;
    if (userFile.empty()) {
        return files;
    }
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

}  // namespace zv
