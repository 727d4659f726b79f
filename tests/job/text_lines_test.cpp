/*
 * Tests the text line helpers. SplitTextLines treats CR LF, a lone LF and a lone CR each as one
 * line end. ReadTextLines reads a CMirrorFile into lines padded to a minimum count, and
 * WriteTextLines ends each line with CR LF.
 */
#include "job/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/mirror_file.h"
#include "job_test_support.h"

namespace zv {
namespace {

using Lines = std::vector<std::string>;

TEST(TextLines, SplitsOnCrLfAndTheirPair) {
    const struct {
        const char* name;
        std::string text;
        Lines lines;
    } cases[] = {
        {"empty", "", {}},
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lf", "a\nb\n", {"a", "b"}},
        {"cr", "a\rb\r", {"a", "b"}},
        {"lf then cr ends two lines", "a\n\rb", {"a", "", "b"}},
        {"mixed", "a\r\n\nb\rc", {"a", "", "b", "c"}},
        {"tail without end", "a\r\nlast", {"a", "last"}},
        {"only ends", "\r\n\r\n", {"", ""}},
        {"lone cr at end", "x\r", {"x"}},
        {"zero byte kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.name;
    }
}

TEST(TextLines, ReadPadsToTheMinimumAndKeepsExtraLines) {
    testing::ScratchFolder folder;
    testing::WriteWhole(folder / "short", "one\r\ntwo\r\n");
    testing::WriteWhole(folder / "long", "1\n2\n3\n4\n");

    CMirrorFile file;
    Lines lines;
    file.Open(folder / "short", CMirrorFile::Mode::read);
    ReadTextLines(&file, lines, 5);
    file.Close();
    EXPECT_EQ(lines, (Lines{"one", "two", "", "", ""}));

    file.Open(folder / "long", CMirrorFile::Mode::read);
    // Replaces the five lines left from the previous read, and keeps all four lines although only
    // two were asked for.
    ReadTextLines(&file, lines, 2);
    file.Close();
    EXPECT_EQ(lines, (Lines{"1", "2", "3", "4"}));

    // A null file yields only the padding, again replacing what the vector held.
    ReadTextLines(nullptr, lines, 3);
    EXPECT_EQ(lines, (Lines{"", "", ""}));
}

TEST(TextLines, WriteEndsEveryLineWithCrLf) {
    testing::ScratchFolder folder;
    CMirrorFile file;
    file.Open(folder / "out", CMirrorFile::Mode::write);
    WriteTextLines(file, {"a", "", "b c"});
    file.Close();
    EXPECT_EQ(testing::ReadWhole(folder / "out"), "a\r\n\r\nb c\r\n");
}

}  // namespace
}  // namespace zv
