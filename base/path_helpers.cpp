/*
 * Splits paths at their last slash only, as plain text: a trailing slash gives an empty leaf.
 */
#include "path_helpers.h"

namespace zv {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // A slash at index 0 means the root: "/etc" gives "/" rather than an empty folder.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOf(const std::string& path) {
    const std::string leaf = LeafOf(path);
    const std::size_t dot = leaf.find_last_of('.');
    return dot == std::string::npos ? std::string() : leaf.substr(dot);
}

}  // namespace zv
