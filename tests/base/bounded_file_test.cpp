/*
 * Checks ReadRegularFile, which reads a file into a string only when it is a regular file no
 * larger than a byte cap, and otherwise reports why through an error code and a Reason text.
 * Reason is given the cap so that its text can name it. The cases cover the exact cap boundary,
 * FIFOs, directories, devices and links to them, a missing file, and the mode that refuses links.
 */
#include "base/bounded_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/test_files.h"

namespace zv {
namespace {

using testing::CTestDir;
using testing::WriteFile;

TEST(ReadRegularFile, ReadsAWholeFileUpToTheCap) {
    CTestDir dir;
    WriteFile(dir / "job.usr", "line 1\r\nline 2\r\n");
    // The text is exactly 16 bytes, eight per "line n\r\n". A cap equal to the size passes, while
    // a cap one byte smaller fails and leaves the text empty.
    const CFileReadResult atCap = ReadRegularFile(dir / "job.usr", 16);
    ASSERT_TRUE(atCap.Ok()) << atCap.Reason(16);
    EXPECT_EQ(atCap.m_strText, "line 1\r\nline 2\r\n");

    const CFileReadResult overCap = ReadRegularFile(dir / "job.usr", 15);
    EXPECT_EQ(overCap.m_error, EFileReadError::tooLarge);
    EXPECT_EQ(overCap.Reason(15), "larger than 15 bytes");
    EXPECT_TRUE(overCap.m_strText.empty());
}

// Files someone else handed over: none of them may block, exhaust memory or read as a job.
TEST(ReadRegularFile, RefusesWhatIsNotARegularFile) {
    CTestDir dir;
    // A FIFO with no writer would block an ordinary open. Expecting notRegular here, instead of a
    // hang, shows the read does not wait on it.
    ASSERT_EQ(mkfifo((dir / "J.cf1").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.usr");
    // Links are followed by default, but this one still ends at an endless character device and
    // must be refused.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.ul1");

    struct Case {
        std::string path;
        EFileReadError error;
    } const cases[] = {
        {(dir / "J.cf1").string(), EFileReadError::notRegular},
        {(dir / "folder.usr").string(), EFileReadError::notRegular},
        {"/dev/zero", EFileReadError::notRegular},
        {(dir / "zero.ul1").string(), EFileReadError::notRegular},
        {(dir / "missing.pr1").string(), EFileReadError::open},
    };
    for (const Case& c : cases) {
        const CFileReadResult result = ReadRegularFile(c.path, 1024 * 1024);
        EXPECT_EQ(result.m_error, c.error) << c.path;
    }
    EXPECT_EQ(ReadRegularFile(dir / "J.cf1", 1).Reason(1), "not a regular file");
    // An open failure's reason is the system's error text for the failure.
    EXPECT_EQ(ReadRegularFile(dir / "missing.pr1", 1).Reason(1), "No such file or directory");
}

TEST(ReadRegularFile, RefusingLinksRefusesEvenALinkToARegularFile) {
    CTestDir dir;
    WriteFile(dir / "secret", "key\n");
    std::filesystem::create_symlink(dir / "secret", dir / "J.cf1");
    // By default the link is followed to its regular target. With ELinks::refuse the link itself
    // is rejected, while the target, named directly, still reads.
    EXPECT_EQ(ReadRegularFile(dir / "J.cf1", 1024).m_strText, "key\n");
    EXPECT_EQ(ReadRegularFile(dir / "J.cf1", 1024, ELinks::refuse).m_error,
              EFileReadError::notRegular);
    EXPECT_EQ(ReadRegularFile(dir / "secret", 1024, ELinks::refuse).m_strText, "key\n");
}

TEST(ReadRegularFile, NamesTheCapInMegabytes) {
    CFileReadResult result;
    result.m_error = EFileReadError::tooLarge;
    // A cap of 67108864 bytes is shown in megabytes, whereas the cap of 15 above was shown in
    // bytes.
    EXPECT_EQ(result.Reason(64u * 1024 * 1024), "larger than 64 MB");
}

}  // namespace
}  // namespace zv
