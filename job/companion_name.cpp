#include "companion_name.h"

#include "analysis/c_locale.h"

namespace zv {
namespace {

// Folder (with its closing slash) and base name of path; the extension, from the last dot
// of the last component, plays no part.
void SplitUserPath(const std::string& path, std::string& folder, std::string& base) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t leafStart = slash == std::string::npos ? 0 : slash + 1;
    folder = path.substr(0, leafStart);
    const std::size_t dot = path.find_last_of('.');
    const std::size_t leafEnd = (dot == std::string::npos || dot < leafStart) ? path.size() : dot;
    base = path.substr(leafStart, leafEnd - leafStart);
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
