// The files the technician edits through the dialogs (the board file, the settings file) are
// replaced the way the job files are: never over a file the boards read nor anything but a
// regular file, stale temporaries of a killed save cleared, and a save killed at either file
// leaves each file whole, old or new.
#include "app/edited_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "acquisition/board_file_model.h"
#include "app/input_files.h"
#include "app/settings_store.h"
#include "job/job_test_support.h"

namespace zv {
namespace {

using Names = std::vector<std::string>;

const std::string kBoards =
    "; the north yard's stand\n"
    "[Board0]\n"
    "Signal = leak\n";
const std::string kSettings = "[Input]\nBoard=0\nChannel=0\n[Tools]\nEditor=vi\n";

class EditedFileTest : public ::testing::Test {
protected:
    QString Q(const std::string& name) const { return QString::fromStdString(m_folder / name); }
    bool Replace(const std::string& name, const std::string& text,
                 const std::vector<CProtectedFile>& inputs = {}) {
        m_error.clear();
        return ReplaceEditedFile(Q(name), "the board configuration file", text, m_error, inputs);
    }

    testing::ScratchFolder m_folder;
    std::string m_error;
};

TEST_F(EditedFileTest, ReplacesTheFileWholeKeepingItsModeAndLeavesNoTemporary) {
    testing::WriteWhole(m_folder / "boards.ini", kBoards);
    ASSERT_EQ(::chmod((m_folder / "boards.ini").c_str(), 0640), 0);
    // What a save killed by a writer that no longer runs left behind.
    testing::WriteWhole(m_folder / ".boards.ini.~999999999-0-1", "half");
    ASSERT_TRUE(Replace("boards.ini", "[Board0]\n")) << m_error;
    EXPECT_EQ(testing::ReadWhole(m_folder / "boards.ini"), "[Board0]\n");
    struct stat status {};
    ASSERT_EQ(::stat((m_folder / "boards.ini").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(m_folder.Entries(), Names{"boards.ini"});
    // A folder that is not there yet is made.
    ASSERT_TRUE(Replace("new/boards.ini", kBoards)) << m_error;
    EXPECT_EQ(testing::ReadWhole(m_folder / "new/boards.ini"), kBoards);
}

TEST_F(EditedFileTest, RefusesAnInputAndWhatIsNoRegularFileNamingTheFile) {
    testing::WriteWhole(m_folder / "site12.raw", "samples");
    ASSERT_EQ(::symlink((m_folder / "site12.raw").c_str(), (m_folder / "linked.ini").c_str()), 0);
    ASSERT_EQ(::mkfifo((m_folder / "fifo.ini").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((m_folder / "folder.ini").c_str(), 0700), 0);
    const std::vector<CProtectedFile> inputs = {
        {m_folder / "site12.raw", "the recording " + (m_folder / "site12.raw")}};
    struct Case {
        const char* name;
        const char* said;
    };
    for (const Case& c : {Case{"linked.ini", "the recording"}, Case{"fifo.ini", "regular"},
                          Case{"folder.ini", "folder.ini"}}) {
        EXPECT_FALSE(Replace(c.name, "[Board0]\n", inputs)) << c.name;
        EXPECT_NE(m_error.find(m_folder / c.name), std::string::npos) << m_error;
        EXPECT_NE(m_error.find(c.said), std::string::npos) << m_error;
    }
    EXPECT_EQ(testing::ReadWhole(m_folder / "site12.raw"), "samples");
    EXPECT_EQ(m_folder.Entries(), (Names{"fifo.ini", "folder.ini", "linked.ini", "site12.raw"}));
}

// The Input dialog's Save with a board added and picked: the board file, then the settings.
bool SaveNewBoard(const std::string& folder, CErrorReporter* watcher) {
    const auto store = CSettingsStore::FromFile(QString::fromStdString(folder + "/Zevodu.conf"));
    CBoardFileModel model(folder + "/boards.ini", 0, "0");
    ReadBoardFile(model);
    if (model.Add({3, "simulated", {{"Signal", "quiet"}, {"Seed", "5"}}})) {
        return false;
    }
    std::string error;
    return SaveInputFiles(model, *store, 3, "0", error, watcher);
}

TEST_F(EditedFileTest, SaveKilledAtEitherFileLeavesEachOldOrNewAndOneTemporaryAtMost) {
    const std::string newBoards = kBoards +
                                  "\n[Board3]\nKind = simulated\nSignal = quiet\n"
                                  "Seed = 5\n";
    constexpr int kFilesPerSave = 2;
    for (int stopAt = 0; stopAt < kFilesPerSave; ++stopAt) {
        SCOPED_TRACE("killed before replacing file " + std::to_string(stopAt + 1));
        testing::WriteWhole(m_folder / "boards.ini", kBoards);
        testing::WriteWhole(m_folder / "Zevodu.conf", kSettings);
        ASSERT_TRUE(testing::KillSaveAtFile(stopAt, [this](testing::CStopAtReplace& stopper) {
            SaveNewBoard(m_folder.Path(), &stopper);
        })) << "the save reached the file";

        // At most one temporary per target may be left.
        const Names targets = testing::LeftTemporaryTargets(m_folder.Entries());
        EXPECT_EQ(targets, Names{stopAt == 0 ? "boards.ini" : "Zevodu.conf"});
        EXPECT_EQ(testing::ReadWhole(m_folder / "boards.ini"), stopAt == 0 ? kBoards : newBoards);
        EXPECT_EQ(testing::ReadWhole(m_folder / "Zevodu.conf"), kSettings);

        // The next save clears what the killed one left.
        testing::WriteWhole(m_folder / "boards.ini", kBoards);
        ASSERT_TRUE(SaveNewBoard(m_folder.Path(), nullptr));
        EXPECT_EQ(testing::ReadWhole(m_folder / "boards.ini"), newBoards);
        EXPECT_NE(testing::ReadWhole(m_folder / "Zevodu.conf").find("Board=3"), std::string::npos);
        EXPECT_EQ(m_folder.Entries(), (Names{"Zevodu.conf", "boards.ini"}));
    }
}

}  // namespace
}  // namespace zv
