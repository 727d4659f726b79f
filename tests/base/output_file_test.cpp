/*
 * Exercises the guards around writing outputs. OutputRefusal decides whether a path may be written
 * given the job's protected inputs. SameFile compares two paths by inode when both exist and by
 * resolved place when both are absent. OpenForAppend opens only regular files and throws
 * CFileException otherwise. The fixture builds one directory holding plain files, a FIFO, a
 * folder, a hard link, and links to a file, a device, a missing name and missing paths relative to
 * the folder; each case names its path within it.
 */
#include "base/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/framework_exceptions.h"
#include "support/test_files.h"

namespace zv {
namespace {

using testing::CTestDir;
using testing::ReadFile;
using testing::WriteFile;

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(m_dir / "J.usr", "job\n");
        WriteFile(m_dir / "J.ul1", "samples\n");
        WriteFile(m_dir / "site.raw", "2048\n");
        WriteFile(m_dir / "old.pdf", "an old report\n");
        ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
        std::filesystem::create_directory(m_dir / "folder");
        std::filesystem::create_symlink(m_dir / "J.ul1", m_dir / "out.pdf");
        std::filesystem::create_hard_link(m_dir / "site.raw", m_dir / "hard.ult");
        std::filesystem::create_symlink("/dev/full", m_dir / "full.raw");
        std::filesystem::create_symlink(m_dir / "nowhere", m_dir / "dangling.csv");
        std::filesystem::create_symlink("missing.ini", m_dir / "folder/to-board.csv");
        // Relative link targets resolve from the link's own folder. So to-board.csv leads to
        // folder/missing.ini, while up-to-board.csv leads to the protected missing.ini.
        std::filesystem::create_symlink("../missing.ini", m_dir / "folder/up-to-board.csv");
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    CTestDir m_dir;
    // Each input pairs a path with the words used in a refusal. The entry with an empty path sits
    // among the real ones, and no case is refused as "nothing".
    const std::vector<CProtectedFile> m_inputs{
        {Path("J.usr"), "a file of the job (J.usr)"},
        {Path("J.ul1"), "a file of the job (J.ul1)"},
        {Path("site.raw"), "the recording site.raw"},
        {"", "nothing"},
        {Path("missing.ini"), "the board configuration file (missing.ini)"},
    };
};

TEST_F(OutputFileTest, RefusesInputsWhateverLeadsToThemAndAnythingButARegularFile) {
    struct Case {
        std::string output;
        std::string refusal;  // empty: may be written; "*": refused, naming the output
    } const cases[] = {
        {Path("new.pdf"), ""},
        {Path("old.pdf"), ""},
        {Path("dangling.csv"), ""},
        {Path("J.usr"), Path("J.usr") + " is a file of the job (J.usr); choose another name."},
        {Path("out.pdf"), Path("out.pdf") + " is a file of the job (J.ul1); choose another name."},
        {Path("folder/../J.ul1"),
         Path("folder/../J.ul1") + " is a file of the job (J.ul1); choose another name."},
        {Path("hard.ult"), Path("hard.ult") + " is the recording site.raw; choose another name."},
        {Path("pipe"), Path("pipe") + " is not a regular file."},
        {Path("folder"), Path("folder") + " is not a regular file."},
        {"/dev/full", "/dev/full is not a regular file."},
        {Path("full.raw"), Path("full.raw") + " is not a regular file."},
        {Path("J.usr/inside.csv"), "*"},
        // An input that is absent now is where the tester would read it next.
        {Path("missing.ini"),
         Path("missing.ini") +
             " is the board configuration file (missing.ini); choose another name."},
        {Path("folder/../missing.ini"), "*"},
        {Path("folder/up-to-board.csv"), "*"},
        {Path("folder/to-board.csv"), ""},
        {Path("folder/missing.ini"), ""},
    };
    for (const Case& c : cases) {
        const std::string refusal = OutputRefusal(c.output, m_inputs);
        // For "*" cases only the presence of the output's name is checked; the exact wording is
        // not pinned.
        if (c.refusal == "*") {
            EXPECT_NE(refusal.find(c.output), std::string::npos) << c.output << ": " << refusal;
        } else {
            EXPECT_EQ(refusal, c.refusal) << c.output;
        }
    }
    // Deciding on out.pdf, which links to J.ul1, must not write to J.ul1.
    EXPECT_EQ(ReadFile(m_dir / "J.ul1"), "samples\n");
}

// Paths that all exist compare as one file through a link, a hard link or "..". Paths that are all
// absent compare by where they would resolve.
TEST_F(OutputFileTest, SameFileByInodeOrByPlaceWhileAbsent) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    } const cases[] = {
        {Path("J.usr"), Path("folder/../J.usr"), true},
        {Path("out.pdf"), Path("J.ul1"), true},
        {Path("hard.ult"), Path("site.raw"), true},
        {Path("J.usr"), Path("J.ul1"), false},
        {Path("new.usr"), Path("folder/../new.usr"), true},
        {Path("folder/up-to-board.csv"), Path("missing.ini"), true},
        {Path("new.usr"), Path("folder/new.usr"), false},
        // One present, one absent: a file cannot be both.
        {Path("J.usr"), Path("new.usr"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
        // Each pair is checked in both orders, so SameFile must be symmetric.
        EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

TEST_F(OutputFileTest, AppendsOnlyToARegularFileAndNeverWaitsOnAFifo) {
    std::FILE* file = OpenForAppend(Path("capture.raw"));
    ASSERT_NE(file, nullptr);
    std::fputs("1\n", file);
    std::fclose(file);
    // The first call creates the file and the second appends to it, giving "1\n2\n".
    file = OpenForAppend(Path("capture.raw"));
    std::fputs("2\n", file);
    std::fclose(file);
    EXPECT_EQ(ReadFile(m_dir / "capture.raw"), "1\n2\n");

    // A FIFO with a reader would open at once for writing: it is refused all the same.
    const int reader = ::open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // /dev/null and the link to /dev/full end at character devices, and the error text names the
    // path as given.
    for (const std::string& path : {Path("pipe"), std::string("/dev/null"), Path("full.raw")}) {
        try {
            std::fclose(OpenForAppend(path));
            ADD_FAILURE() << path << " was opened";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::notRegularFile) << path;
            EXPECT_EQ(e.ErrorText(), path + " is not a regular file.");
        }
    }
    ::close(reader);
    try {
        // Without a reader, the cause is still notRegularFile rather than an open error.
        std::fclose(OpenForAppend(Path("pipe")));
        ADD_FAILURE() << "a FIFO without a reader was opened";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::notRegularFile);
    }
    try {
        std::fclose(OpenForAppend(Path("no folder/capture.raw")));
        ADD_FAILURE() << "a file in a missing folder was opened";
    } catch (const CFileException& e) {
        // Only the path in the text is checked; the cause for a missing folder is not pinned.
        EXPECT_NE(e.ErrorText().find(Path("no folder/capture.raw")), std::string::npos);
    }
}

}  // namespace
}  // namespace zv
