// Splitting a path into its folder, its last component and that component's extension.
// Paths are '/'-separated; nothing here touches the file system.
#pragma once

#include <string>

namespace zv {

// The folder holding path: "." when path names no folder, "/" for a file in the root.
std::string FolderOf(const std::string& path);
// The last component of path (all of it when there is no slash).
std::string LeafOf(const std::string& path);
// The extension of the last component, dot included ("" when it has none): ".usr".
std::string ExtensionOf(const std::string& path);

}  // namespace zv
