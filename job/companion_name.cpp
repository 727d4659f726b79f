#include "companion_name.h"

#include "base/c_locale.h"
#include "base/path_helpers.h"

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

}  // namespace zv
