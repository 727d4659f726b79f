/*
 * Tests CMirrorFile, which writes to a temporary file beside its target and puts the new content
 * in place only on Close. A reader keeps seeing the old file until then. Abort, the destructor, a
 * full disk or a killed process each leave the old bytes and no temporary behind. The tests also
 * check that a replacement keeps the old file's permissions, that open failures give fixed texts
 * naming the path, and that the temporary's name fits the folder's name limit. Each test runs in a
 * scratch folder whose Entries listing shows any file left over.
 */
#include "job/mirror_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/framework_exceptions.h"
#include "base/path_helpers.h"
#include "job_test_support.h"

namespace zv {
namespace {

using testing::ReadWhole;
using testing::WriteWhole;

class MirrorFileTest : public ::testing::Test {
protected:
    // Every test uses this one name, so Entries can be compared with exactly that single entry.
    std::string Target() const { return m_folder / "job.ul1"; }

    // The error text a failed open of path in mode gives.
    static std::string OpenFailure(const std::string& path, CMirrorFile::Mode mode) {
        CMirrorFile file;
        try {
            file.Open(path, mode);
        } catch (const CFileException& error) {
            return error.ErrorText();
        }
        return "opened";
    }

    testing::ScratchFolder m_folder;
};

TEST_F(MirrorFileTest, CloseReplacesTheTargetAndLeavesNoTemporary) {
    WriteWhole(Target(), "old content\r\n");
    CMirrorFile file;
    file.Open(Target(), CMirrorFile::Mode::write);
    file.Write("new ");
    file.Write("content\r\n");
    EXPECT_EQ(ReadWhole(Target()), "old content\r\n") << "a reader sees the old file meanwhile";
    file.Close();
    EXPECT_EQ(ReadWhole(Target()), "new content\r\n");
    EXPECT_EQ(m_folder.Entries(), (std::vector<std::string>{"job.ul1"}));
}

TEST_F(MirrorFileTest, AbandonedWriteLeavesThePreviousFileByteForByte) {
    // The length is given so the embedded NUL byte is kept; the C-string constructor would stop at
    // it.
    const std::string old = std::string("line\r\n\0binary\xff", 14);
    WriteWhole(Target(), old);
    {
        CMirrorFile file;
        file.Open(Target(), CMirrorFile::Mode::write);
        file.Write(std::string(200000, 'x'));  // beyond the buffer: part of it is on disk
        file.Abort();
    }
    {
        CMirrorFile file;
        file.Open(Target(), CMirrorFile::Mode::write);
        // Leaving scope without Close or Abort drops the write as well.
        file.Write("dropped by the destructor");
    }
    EXPECT_EQ(ReadWhole(Target()), old);
    EXPECT_EQ(m_folder.Entries(), (std::vector<std::string>{"job.ul1"}));
}

// With no earlier target, an abandoned write must not leave an empty target file behind.
TEST_F(MirrorFileTest, AbandonedFirstWriteCreatesNothing) {
    CMirrorFile file;
    file.Open(Target(), CMirrorFile::Mode::write);
    file.Write("x");
    file.Abort();
    EXPECT_TRUE(m_folder.Entries().empty());
}

TEST_F(MirrorFileTest, ReplacementKeepsThePermissionsOfTheOldFile) {
    WriteWhole(Target(), "old");
    ASSERT_EQ(::chmod(Target().c_str(), 0640), 0);
    CMirrorFile file;
    file.Open(Target(), CMirrorFile::Mode::write);
    file.Write("new");
    file.Close();
    struct stat status {};
    ASSERT_EQ(::stat(Target().c_str(), &status), 0);
    // Only the permission bits are compared; the file-type bits are masked off.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(MirrorFileTest, OpenFailuresUseTheStandardTexts) {
    // A directory with a file's name gives the access-denied case in both modes, and a path below
    // the regular file "plain" gives the incorrect-path case.
    ASSERT_EQ(::mkdir((m_folder / "folder.cf1").c_str(), 0755), 0);
    WriteWhole(m_folder / "plain", "x");
    const struct {
        std::string path;
        CMirrorFile::Mode mode;
        std::string text;
    } cases[] = {
        {m_folder / "missing.cf1", CMirrorFile::Mode::read, " was not found."},
        {m_folder / "no/such.cf1", CMirrorFile::Mode::write, " was not found."},
        {m_folder / "folder.cf1", CMirrorFile::Mode::read, "Access to "},
        {m_folder / "folder.cf1", CMirrorFile::Mode::write, "Access to "},
        {m_folder / "plain/below", CMirrorFile::Mode::write, " contains an incorrect path."},
    };
    for (const auto& c : cases) {
        const std::string text = OpenFailure(c.path, c.mode);
        // Each text must name the path and carry its phrase; the check after the loop compares one
        // whole text exactly.
        EXPECT_NE(text.find(c.path), std::string::npos) << text;
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
    EXPECT_EQ(OpenFailure(m_folder / "folder.cf1", CMirrorFile::Mode::write),
              "Access to " + (m_folder / "folder.cf1") + " was denied.");
}

// A file size limit makes the system refuse the bytes the way a full disk does.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // process. Only the soft limit is lowered, and the destructor restores the limit and then the
    // handler.
    explicit FileSizeLimit(rlim_t bytes) {
        m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        ::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    sighandler_t m_previousHandler;
};

TEST_F(MirrorFileTest, DiskFullAbandonsTheWriteAndSaysSo) {
    WriteWhole(Target(), "complete old version\r\n");
    std::string text;
    {
        // 1000 bytes is far below the 300000 written, and the catch covers both Write and Close,
        // since buffered bytes may reach the disk in either.
        FileSizeLimit limit(1000);
        CMirrorFile file;
        file.Open(Target(), CMirrorFile::Mode::write);
        try {
            file.Write(std::string(300000, 'y'));
            file.Close();
        } catch (const CFileException& error) {
            text = error.ErrorText();
        }
    }
    EXPECT_EQ(text, "Disk full while accessing " + Target() + ".");
    EXPECT_EQ(ReadWhole(Target()), "complete old version\r\n");
    EXPECT_EQ(m_folder.Entries(), (std::vector<std::string>{"job.ul1"}));
}

TEST_F(MirrorFileTest, KilledWriterLeavesTheOldFileWhole) {
    const std::string old = "old version\r\n";
    WriteWhole(Target(), old);
    // The child writes one byte to the pipe after its Write, so the parent kills it only once part
    // of the new version is on disk; pause holds the child until then.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CMirrorFile file;
        file.Open(Target(), CMirrorFile::Mode::write);
        file.Write(std::string(500000, 'n'));  // half of the new version is on disk
        (void)!::write(ready[1], "r", 1);
        ::pause();
        ::_exit(0);
    }
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // Confirms that the kill ended the child, so neither Close nor a destructor ran.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadWhole(Target()), old);
}

// Any name the folder takes can be written: the temporary beside it stays within the limit, a
// long name of several-byte characters included, and a stale one of a killed save is found.
TEST_F(MirrorFileTest, WritesUnderTheLongestNameTheFolderTakes) {
    const long limit = ::pathconf(m_folder.Path().c_str(), _PC_NAME_MAX);
    // The name arithmetic below needs room: the stale name subtracts 31 from the limit, and the
    // plain name subtracts 4.
    ASSERT_GT(limit, 40);
    // Exactly limit bytes: limit - 4 'n' characters, then ".pdf".
    const std::string plain = std::string(static_cast<std::size_t>(limit) - 4, 'n') + ".pdf";
    std::string accented;
    // Adds two-byte characters while they fit in limit - 4 bytes; for a limit of 255 that is 125
    // characters (250 bytes) plus ".pdf", 254 bytes in all.
    while (accented.size() + 2 <= static_cast<std::size_t>(limit) - 4) {
        accented += "\xc3\xa9";  // é
    }
    accented += ".pdf";
    for (const std::string& name : {plain, accented, std::string(250, 'x')}) {
        const std::string target = m_folder / name;
        WriteWhole(target, "old\n");
        // What a killed save of the same name left behind: the name cut to leave room for the
        // longest ending of a temporary, 28 characters after ".~".
        const std::size_t room = static_cast<std::size_t>(limit) - 28 - 3;
        const std::string stale =
            m_folder / ("." + name.substr(0, std::min(room, name.size())) + ".~999999999-0-0");
        WriteWhole(stale, "half");
        CMirrorFile file;
        file.Open(target, CMirrorFile::Mode::write);
        // Checked right after Open, before anything is written.
        EXPECT_LE(LeafOf(file.GetTempPath()).size(), static_cast<std::size_t>(limit));
        file.Write("new\n");
        file.Close();
        EXPECT_EQ(ReadWhole(target), "new\n") << name.size();
        // Only the target remains, so the stale temporary of the same name is gone too.
        EXPECT_EQ(m_folder.Entries(), (std::vector<std::string>{name})) << name.size();
        // Removing the target empties the folder, so the next name's Entries check starts clean.
        std::remove(target.c_str());
    }
}

}  // namespace
}  // namespace zv
