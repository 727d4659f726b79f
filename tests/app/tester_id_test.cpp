// The tester's own id: made once and kept in its settings, the same for testers started at once,
// never written over a value the user put there.
#include "app/tester_id.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/settings_store.h"
#include "job/run_identity.h"

namespace zv {
namespace {

class TesterIdTest : public ::testing::Test {
protected:
    // The path is fixed under the scratch folder; the folder itself exists only once Write has
    // run.
    QString Path() const { return m_dir.filePath("config/Tenvik/Zevodu.conf"); }
    // Creates the folder first, then writes in binary so the file holds exactly the given bytes
    // for the comparisons with Read.
    void Write(const std::string& text) {
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("config/Tenvik")));
        std::ofstream(Path().toStdString(), std::ios::binary) << text;
    }
    std::string Read() const {
        std::ifstream in(Path().toStdString(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QTemporaryDir m_dir;
};

TEST_F(TesterIdTest, MadeOnceAndKeptWithTheSettings) {
    Write("; the technician's own notes\n[Test]\nPoints=12\n");
    auto settings = CSettingsStore::FromFile(Path());
    std::string problem;
    const std::string id = EnsureTesterId(*settings, problem);
    EXPECT_EQ(problem, "");
    ASSERT_TRUE(IsRunId(id)) << id;
    EXPECT_EQ(Read(),
              "; the technician's own notes\n[Test]\nPoints=12\n\n[Archive]\nTester=" + id + "\n");
    EXPECT_EQ(TesterIdIn(*settings), id);
    // Kept: the next start finds it and writes nothing.
    EXPECT_EQ(EnsureTesterId(*CSettingsStore::FromFile(Path()), problem), id);
    EXPECT_EQ(EnsureTesterId(*settings, problem), id);
    EXPECT_EQ(problem, "");
}

// Neither the folder nor the file exists, so EnsureTesterId must create both.
TEST_F(TesterIdTest, MadeWithTheSettingsFolderWhenThereIsNone) {
    auto settings = CSettingsStore::FromFile(Path());
    std::string problem;
    const std::string id = EnsureTesterId(*settings, problem);
    ASSERT_TRUE(IsRunId(id)) << problem;
    EXPECT_EQ(Read(), "[Archive]\nTester=" + id + "\n");
}

// What the settings hold and cannot be the id, or cannot be read, stays as it is.
TEST_F(TesterIdTest, AValueThatIsNoIdOrSettingsThatCannotBeReadAreLeftAlone) {
    Write("[Archive]\nTester=bench 3\n");
    std::string problem;
    // A value that is not a run id gives an empty result and a problem naming the value, and the
    // file is left as written.
    EXPECT_EQ(EnsureTesterId(*CSettingsStore::FromFile(Path()), problem), "");
    EXPECT_NE(problem.find("bench 3"), std::string::npos) << problem;
    EXPECT_EQ(Read(), "[Archive]\nTester=bench 3\n");

    ASSERT_TRUE(QFile::remove(Path()));
    // The file is replaced by a FIFO so that loading the settings fails; EnsureTesterId must then
    // not write.
    ASSERT_EQ(::mkfifo(Path().toUtf8().constData(), 0600), 0);
    EXPECT_EQ(EnsureTesterId(*CSettingsStore::FromFile(Path()), problem), "");
    EXPECT_NE(problem.find("cannot be read"), std::string::npos) << problem;
    struct stat info {};
    ASSERT_EQ(::stat(Path().toUtf8().constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Eight captures started at once on a new installation: one id for all of them.
TEST_F(TesterIdTest, TestersStartedAtOnceAgreeOnOneId) {
    Write("[Test]\nPoints=12\n");
    constexpr int kTesters = 8;
    int ids[2];
    ASSERT_EQ(::pipe(ids), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kTesters; ++i) {
        // Each child loads its own store and runs EnsureTesterId at about the same time as the
        // others, against the same file.
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            std::string problem;
            const std::string id = EnsureTesterId(*CSettingsStore::FromFile(Path()), problem);
            const std::string line = (id.empty() ? problem : id) + "\n";
            // Each line goes out in one write; pipe writes no larger than PIPE_BUF are atomic, so
            // lines from different children never interleave. _exit keeps the child from running
            // the parent's test teardown.
            _exit(::write(ids[1], line.data(), line.size()) == static_cast<ssize_t>(line.size())
                      ? 0
                      : 1);
        }
        children.push_back(child);
    }
    ::close(ids[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = ::read(ids[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ids[0]);
    std::set<std::string> distinct;
    std::istringstream lines(said);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        distinct.insert(line);
    }
    EXPECT_EQ(count, kTesters);
    ASSERT_EQ(distinct.size(), 1u) << said;
    EXPECT_TRUE(IsRunId(*distinct.begin())) << said;
    // All eight agree, and the file gained exactly one Archive section.
    EXPECT_EQ(Read(), "[Test]\nPoints=12\n\n[Archive]\nTester=" + *distinct.begin() + "\n");
}

}  // namespace
}  // namespace zv
