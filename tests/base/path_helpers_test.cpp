/*
 * Checks over a table of paths how FolderOf, LeafOf and ExtensionOf split each one. A bare leaf
 * has the folder "." and a root file has "/". Only the last dot of the leaf starts the extension,
 * so a dot in the folder gives none. A trailing slash leaves an empty leaf.
 */
#include "base/path_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

TEST(PathHelpers, SplitFolderLeafAndExtension) {
    struct Case {
        // Each case holds a path and the three parts expected from it, and each failure message
        // names the path.
        std::string path, folder, leaf, extension;
    } const cases[] = {
        {"/jobs/Smith.usr", "/jobs", "Smith.usr", ".usr"},
        {"Smith.usr", ".", "Smith.usr", ".usr"},
        {"/Smith.usr", "/", "Smith.usr", ".usr"},
        {"/jobs.d/Smith", "/jobs.d", "Smith", ""},
        {"a/b.c/d.tar.gz", "a/b.c", "d.tar.gz", ".gz"},
        {"/jobs/", "/jobs", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(LeafOf(c.path), c.leaf) << c.path;
        EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
    }
}

}  // namespace
}  // namespace zv
