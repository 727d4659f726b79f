/*
 * Tests saving and loading a job. SaveUserFile writes the user file of 31 CR LF lines plus cf, ul
 * and pr companion files for each tank, and fills the derived companion names into the tank
 * records. LoadUserFile reads the job back, taking companions from names derived from the user
 * file's own path. Failures go to a reporter as texts. The tests cover the exact line layout,
 * locale independence, short and long files, renamed jobs and unreadable or hostile files. They
 * also check that a save killed at any file leaves each file whole, and that NewJob takes
 * contractor defaults from a profile.
 */
#include "job/user_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

#include "job/companion_name.h"
#include "job/text_lines.h"
#include "job_test_support.h"
#include "tests/analysis/fake_profile.h"

namespace zv {
namespace {

using testing::Exists;
using testing::ReadWhole;
using testing::WriteWhole;
using Names = std::vector<std::string>;

// Every job field holds distinct text; the empty site zip makes the joined site line end in a
// space.
CJobData SampleJob() {
    CJobData job;
    job.m_strJobAssignment = "Annual test";
    job.m_strCustName = "Smith Oil";
    job.m_strCustAddress = "1 Main St";
    job.m_strCustCity = "San Antonio";
    job.m_strCustState = "TX";
    job.m_strCustZip = "78201-1234";
    job.m_strCustPhone = "210 555 0100";
    job.m_strContName = "Tank Testers Inc";
    job.m_strContAddress = "9 Side Rd";
    job.m_strContCity = "Springfield";
    job.m_strContState = "IL";
    job.m_strContZip = "62701";
    job.m_strContPhone = "217 555 0199";
    job.m_strOperator = "J. Doe";
    job.m_strCertification = "C-123";
    job.m_strExpiration = "12/31/27";
    job.m_strSiteAddress = "Highway 7";
    job.m_strSiteCity = "Fort Worth";
    job.m_strSiteState = "TX";
    job.m_strSiteZip = "";
    return job;
}

// Tank t gets 11 × t samples in each run, so tank index 0 has none and index 2 has 22; results
// cycle -1, 0, 1, -1.
CTankArray SampleTanks() {
    CTankArray tanks;
    for (int t = 0; t < kTankCount; ++t) {
        CTankInfo& tank = tanks[static_cast<std::size_t>(t)];
        tank.m_strDescription = "Tank " + std::to_string(t + 1);
        tank.m_strProductType = "Diesel";
        tank.m_strSpare2 = "spare " + std::to_string(t);
        tank.m_strSpare7 = "seven";
        tank.m_strSGU = "0.85";
        tank.m_nTestResult = t % 3 - 1;
        tank.m_dBeginBottlePressure = 2000.0 + t;
        tank.m_dEndTankPressure = -0.5 * t;
        tank.m_dResultValue3 = 1.25 * t;
        tank.m_strTestDate = "0" + std::to_string(t + 1) + "/15/26";
        tank.m_strTestTime = "10:0" + std::to_string(t) + "AM";
        for (int i = 0; i < 11 * t; ++i) {
            // Products such as i × 0.123456 and i × 0.000001 need the six stored decimals to
            // survive a round trip.
            tank.m_listReference.push_back({i * 0.123456, 100.0 - i});
            tank.m_listTest.push_back({i * 1.5, i * 0.000001});
        }
    }
    return tanks;
}

void ExpectSameTank(const CTankInfo& a, const CTankInfo& b, int index) {
    SCOPED_TRACE("tank index " + std::to_string(index));
    EXPECT_EQ(a.m_strConfigFile, b.m_strConfigFile);
    EXPECT_EQ(a.m_strSampleFile, b.m_strSampleFile);
    EXPECT_EQ(a.m_strReservedFile, b.m_strReservedFile);
    EXPECT_EQ(a.m_strPressureFile, b.m_strPressureFile);
    EXPECT_EQ(a.m_strDescription, b.m_strDescription);
    EXPECT_EQ(a.m_strProductType, b.m_strProductType);
    EXPECT_EQ(a.m_strSpare2, b.m_strSpare2);
    EXPECT_EQ(a.m_strSpare7, b.m_strSpare7);
    EXPECT_EQ(a.m_strSGU, b.m_strSGU);
    EXPECT_EQ(a.m_nTestResult, b.m_nTestResult);
    EXPECT_EQ(a.m_dBeginBottlePressure, b.m_dBeginBottlePressure);
    EXPECT_EQ(a.m_dEndTankPressure, b.m_dEndTankPressure);
    EXPECT_EQ(a.m_dResultValue3, b.m_dResultValue3);
    EXPECT_EQ(a.m_strTestDate, b.m_strTestDate);
    EXPECT_EQ(a.m_strTestTime, b.m_strTestTime);
    ASSERT_EQ(a.m_listReference.size(), b.m_listReference.size());
    ASSERT_EQ(a.m_listTest.size(), b.m_listTest.size());
    // One loop covers both runs, relying on equal run lengths as SampleTanks builds them. The 5e-7
    // tolerance is half a unit in the sixth decimal.
    for (std::size_t i = 0; i < a.m_listReference.size(); ++i) {
        EXPECT_NEAR(a.m_listReference[i].m_dBand12k, b.m_listReference[i].m_dBand12k, 5e-7);
        EXPECT_NEAR(a.m_listReference[i].m_dBand25k, b.m_listReference[i].m_dBand25k, 5e-7);
        EXPECT_NEAR(a.m_listTest[i].m_dBand12k, b.m_listTest[i].m_dBand12k, 5e-7);
        EXPECT_NEAR(a.m_listTest[i].m_dBand25k, b.m_listTest[i].m_dBand25k, 5e-7);
    }
}

class UserFileTest : public ::testing::Test {
protected:
    std::string UserFile() const { return m_folder / "Smith.usr"; }

    testing::ScratchFolder m_folder;
    testing::CaptureReporter m_reporter;
};

TEST_F(UserFileTest, JobReadsBackAsWritten) {
    const CJobData job = SampleJob();
    CTankArray tanks = SampleTanks();
    ASSERT_TRUE(SaveUserFile(UserFile(), job, tanks, m_reporter));
    // Saving writes the derived companion names back into the caller's records.
    EXPECT_EQ(tanks[2].m_strSampleFile, "Smith.ul3") << "the record keeps the derived name";

    CJobData loaded;
    CTankArray loadedTanks;
    ASSERT_TRUE(LoadUserFile(UserFile(), loaded, loadedTanks, m_reporter));
    EXPECT_TRUE(m_reporter.m_texts.empty());
    CJobData expected = job;
    // The loaded job records the path it came from; the reference status is never restored and
    // always reads -1.
    expected.m_strUserFile = UserFile();
    EXPECT_EQ(loaded, expected);
    for (int t = 0; t < kTankCount; ++t) {
        ExpectSameTank(loadedTanks[static_cast<std::size_t>(t)], tanks[static_cast<std::size_t>(t)],
                       t);
        EXPECT_EQ(loadedTanks[static_cast<std::size_t>(t)].m_nReferenceStatus, -1);
    }
}

TEST_F(UserFileTest, UserFileHasTheLineTable) {
    CTankArray tanks;
    ASSERT_TRUE(SaveUserFile(UserFile(), SampleJob(), tanks, m_reporter));
    const std::string expected =
        "\r\nAnnual test\r\n1 Main St\r\nSan Antonio TX 78201-1234\r\n210 555 0100\r\n"
        "Tank Testers Inc\r\n9 Side Rd\r\nSpringfield IL 62701\r\n217 555 0199\r\nJ. Doe\r\n"
        "C-123\r\n12/31/27\r\nHighway 7\r\nFort Worth TX \r\nSmith Oil\r\n"
        "Smith.cf1\r\nSmith.cf2\r\nSmith.cf3\r\nSmith.cf4\r\n"
        "Smith.dl1\r\nSmith.dl2\r\nSmith.dl3\r\nSmith.dl4\r\n"
        "Smith.ul1\r\nSmith.ul2\r\nSmith.ul3\r\nSmith.ul4\r\n"
        "Smith.pr1\r\nSmith.pr2\r\nSmith.pr3\r\nSmith.pr4\r\n";
    EXPECT_EQ(ReadWhole(UserFile()), expected);
}

TEST_F(UserFileTest, EverySaveWritesTwelveCompanionsAndNoDlFile) {
    CTankArray tanks;
    ASSERT_TRUE(SaveUserFile(UserFile(), CJobData{}, tanks, m_reporter));
    // The dl names appear in the user file, yet no dl file is ever created; the listing is in name
    // order.
    EXPECT_EQ(m_folder.Entries(),
              (Names{"Smith.cf1", "Smith.cf2", "Smith.cf3", "Smith.cf4", "Smith.pr1", "Smith.pr2",
                     "Smith.pr3", "Smith.pr4", "Smith.ul1", "Smith.ul2", "Smith.ul3", "Smith.ul4",
                     "Smith.usr"}));
}

TEST_F(UserFileTest, FilesAreByteIdenticalUnderACommaDecimalLocale) {
    CTankArray tanks = SampleTanks();
    tanks[1].m_dBeginBottlePressure = 1234.5;
    tanks[1].m_listReference.push_back({0.5, 1e-3});
    ASSERT_TRUE(SaveUserFile(m_folder / "c.usr", SampleJob(), tanks, m_reporter));

    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing; scripts/install-deps generates it";
    // The same tanks are saved under the comma locale, and loading happens there too, before the C
    // locale is restored.
    CTankArray tanksDe = tanks;
    const bool savedDe = SaveUserFile(m_folder / "d.usr", SampleJob(), tanksDe, m_reporter);
    CJobData loaded;
    CTankArray loadedTanks;
    const bool loadedDe = LoadUserFile(m_folder / "c.usr", loaded, loadedTanks, m_reporter);
    // Restored before any ASSERT can return, so a failure cannot leave the comma locale set for
    // later tests.
    std::setlocale(LC_ALL, saved.c_str());

    ASSERT_TRUE(savedDe);
    ASSERT_TRUE(loadedDe);
    for (const char* suffix : {"cf", "ul", "pr"}) {
        for (int t = 0; t < kTankCount; ++t) {
            EXPECT_EQ(ReadWhole(CompanionPath(m_folder / "c.usr", suffix, t)),
                      ReadWhole(CompanionPath(m_folder / "d.usr", suffix, t)))
                << suffix << t + 1;
        }
    }
    EXPECT_NE(ReadWhole(m_folder / "c.pr2").find("1234.500000"), std::string::npos);
    EXPECT_EQ(loadedTanks[1].m_dBeginBottlePressure, 1234.5);
    EXPECT_EQ(loadedTanks[1].m_listReference.back().m_dBand12k, 0.5);
}

TEST_F(UserFileTest, ShortAndLongUserFiles) {
    // Ten lines: lines 10 to 30 read as empty, so the tank names are the derived ones.
    WriteWhole(UserFile(), "\r\nJob\r\nAddr\r\nCity ST 12345\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
    CJobData job;
    CTankArray tanks;
    ASSERT_TRUE(LoadUserFile(UserFile(), job, tanks, m_reporter));
    EXPECT_EQ(job.m_strJobAssignment, "Job");
    EXPECT_EQ(job.m_strCustCity, "City");
    EXPECT_EQ(job.m_strOperator, "9");
    EXPECT_EQ(job.m_strCertification, "");
    EXPECT_EQ(job.m_strCustName, "");
    EXPECT_EQ(tanks[3].m_strPressureFile, "Smith.pr4");

    // Forty lines: 31 to 39 are ignored.
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "L" + std::to_string(i) + "\n";
    }
    WriteWhole(UserFile(), text);
    ASSERT_TRUE(LoadUserFile(UserFile(), job, tanks, m_reporter));
    EXPECT_EQ(job.m_strCustName, "L14");
    EXPECT_EQ(tanks[0].m_strConfigFile, "L15");
    EXPECT_EQ(tanks[0].m_strReservedFile, "L19");
    EXPECT_EQ(tanks[0].m_strSampleFile, "L23");
    EXPECT_EQ(tanks[3].m_strPressureFile, "L30");
    EXPECT_TRUE(m_reporter.m_texts.empty());
}

TEST_F(UserFileTest, EmptyUserFileGivesAnEmptyJobAndReadsCompanionsBesideIt) {
    // An empty user file still loads, clearing the job except its path; companions come from
    // derived names beside it.
    WriteWhole(UserFile(), "");
    WriteWhole(m_folder / "Smith.cf2", "Beside it\r\n");
    CJobData job = SampleJob();
    CTankArray tanks = SampleTanks();
    ASSERT_TRUE(LoadUserFile(UserFile(), job, tanks, m_reporter));
    CJobData expected;
    expected.m_strUserFile = UserFile();
    EXPECT_EQ(job, expected);
    EXPECT_EQ(tanks[0].m_strConfigFile, "Smith.cf1");
    // The first line of a cf file is the tank's description.
    EXPECT_EQ(tanks[1].m_strDescription, "Beside it");
    EXPECT_TRUE(tanks[3].m_listReference.empty());
    EXPECT_EQ(tanks[3].m_nTestResult, -1);
}

TEST_F(UserFileTest, RenamedUserFileReadsDerivedNamesAndKeepsTheStoredOnes) {
    CTankArray tanks = SampleTanks();
    ASSERT_TRUE(SaveUserFile(m_folder / "Old.usr", SampleJob(), tanks, m_reporter));
    // Renaming leaves the stored Old.* names inside the file while the New.* companions do not
    // exist.
    ASSERT_EQ(::rename((m_folder / "Old.usr").c_str(), (m_folder / "New.usr").c_str()), 0);

    CJobData job;
    CTankArray loaded;
    ASSERT_TRUE(LoadUserFile(m_folder / "New.usr", job, loaded, m_reporter));
    EXPECT_TRUE(m_reporter.m_texts.empty());
    EXPECT_EQ(loaded[1].m_strConfigFile, "Old.cf2");
    // Companions are read by names derived from the new path, so the stored Old.* names are kept
    // but not used for reading.
    EXPECT_TRUE(loaded[1].m_listReference.empty()) << "New.ul2 does not exist";
    EXPECT_EQ(loaded[1].m_strDescription, "");

    // Resaving creates New.* companions but still writes the stored Old.* names into the user
    // file.
    ASSERT_TRUE(SaveUserFile(m_folder / "New.usr", job, loaded, m_reporter));
    EXPECT_TRUE(Exists(m_folder / "New.cf1"));
    EXPECT_TRUE(Exists(m_folder / "New.pr4"));
    const std::string userFile = ReadWhole(m_folder / "New.usr");
    EXPECT_NE(userFile.find("Old.cf1\r\n"), std::string::npos);
    EXPECT_EQ(userFile.find("New.cf1"), std::string::npos);
}

TEST_F(UserFileTest, UserFileThatCannotBeOpenedChangesNothing) {
    CJobData job = SampleJob();
    job.m_strUserFile = "previous.usr";
    CTankArray tanks = SampleTanks();
    ASSERT_EQ(::mkdir((m_folder / "Folder.usr").c_str(), 0755), 0);
    const struct {
        std::string path;
        std::string text;
    } cases[] = {
        {m_folder / "Missing.usr", (m_folder / "Missing.usr") + " was not found."},
        {m_folder / "Folder.usr", (m_folder / "Folder.usr") + " is not a regular file."},
    };
    // Each failure reports exactly one text and returns false before the job or tanks change,
    // including m_strUserFile.
    for (const auto& c : cases) {
        m_reporter.m_texts.clear();
        EXPECT_FALSE(LoadUserFile(c.path, job, tanks, m_reporter));
        EXPECT_EQ(m_reporter.m_texts, Names{c.text});
    }
    EXPECT_EQ(job.m_strUserFile, "previous.usr");
    EXPECT_EQ(job.m_strCustName, "Smith Oil");
    EXPECT_EQ(tanks[2].m_listReference.size(), 22u);
}

TEST_F(UserFileTest, SaveThatCannotOpenTheUserFileTouchesNoFile) {
    ASSERT_EQ(::mkdir((m_folder / "Folder.usr").c_str(), 0755), 0);
    CTankArray tanks = SampleTanks();
    EXPECT_FALSE(SaveUserFile(m_folder / "Folder.usr", SampleJob(), tanks, m_reporter));
    EXPECT_FALSE(SaveUserFile(m_folder / "gone/Smith.usr", SampleJob(), tanks, m_reporter));
    // A folder at the path reports denied access, and a missing folder reports not found; either
    // way no file is created.
    EXPECT_EQ(m_reporter.m_texts, (Names{"Access to " + (m_folder / "Folder.usr") + " was denied.",
                                         (m_folder / "gone/Smith.usr") + " was not found."}));
    EXPECT_EQ(m_folder.Entries(), Names{"Folder.usr"});
}

TEST_F(UserFileTest, CompanionThatCannotBeWrittenIsReportedAndTheSaveIsNotDone) {
    // An older copy of one companion is in the way as a folder.
    ASSERT_EQ(::mkdir((m_folder / "Smith.ul2").c_str(), 0755), 0);
    CTankArray tanks = SampleTanks();
    EXPECT_FALSE(SaveUserFile(UserFile(), SampleJob(), tanks, m_reporter));
    // Only the blocked companion is reported, and the save returns false although every other file
    // was written.
    EXPECT_EQ(m_reporter.m_texts, Names{"Access to " + (m_folder / "Smith.ul2") + " was denied."});
    // Everything else was still written, the user file included.
    EXPECT_TRUE(Exists(UserFile()));
    EXPECT_TRUE(Exists(m_folder / "Smith.ul3"));
}

TEST_F(UserFileTest, LoadGoesOnAfterAnUnreadableCompanion) {
    CTankArray tanks = SampleTanks();
    ASSERT_TRUE(SaveUserFile(UserFile(), SampleJob(), tanks, m_reporter));
    // Tank 2's "ul" file becomes a folder; its stored name is a folder too.
    ASSERT_EQ(::unlink((m_folder / "Smith.ul2").c_str()), 0);
    ASSERT_EQ(::mkdir((m_folder / "Smith.ul2").c_str(), 0755), 0);
    CJobData job;
    CTankArray loaded;
    // The stored bare name is taken from the job's folder, wherever the program runs.
    EXPECT_TRUE(LoadUserFile(UserFile(), job, loaded, m_reporter));
    // The load reports the folder, empties that tank's reference run, still takes its description
    // from cf2, and goes on with later tanks.
    EXPECT_EQ(m_reporter.m_texts, Names{(m_folder / "Smith.ul2") + " is not a regular file."});
    EXPECT_TRUE(loaded[1].m_listReference.empty());
    EXPECT_EQ(loaded[1].m_strDescription, "Tank 2");
    EXPECT_EQ(loaded[2].m_listReference.size(), 22u);
}

TEST_F(UserFileTest, ResavingReplacesEveryFileWhole) {
    CTankArray tanks = SampleTanks();
    ASSERT_TRUE(SaveUserFile(UserFile(), SampleJob(), tanks, m_reporter));
    for (CTankInfo& tank : tanks) {
        tank.m_listReference.resize(1);
        tank.m_listTest.clear();
    }
    ASSERT_TRUE(SaveUserFile(UserFile(), SampleJob(), tanks, m_reporter));
    CJobData job;
    CTankArray loaded;
    ASSERT_TRUE(LoadUserFile(UserFile(), job, loaded, m_reporter));
    // The second, smaller save must replace each file's content, not append to it.
    EXPECT_EQ(loaded[3].m_listReference.size(), 1u);
    EXPECT_TRUE(loaded[3].m_listTest.empty());
    EXPECT_EQ(m_folder.Entries().size(), 13u) << "no temporary file is left behind";
}

TEST_F(UserFileTest, SaveKilledAtEveryFileLeavesEveryFileOldOrNewAndOneTemporaryAtMost) {
    // Two versions of the job that differ in every "ul" file.
    CTankArray small = SampleTanks();
    CTankArray large = SampleTanks();
    for (CTankInfo& tank : large) {
        tank.m_listReference.assign(2000, {1.0, 2.0});
    }
    // Twelve companions plus the user file make 13 replaced files per save.
    constexpr int kFilesPerSave = 3 * kTankCount + 1;
    for (int stopAt = 0; stopAt < kFilesPerSave; ++stopAt) {
        SCOPED_TRACE("killed before replacing file " + std::to_string(stopAt + 1));
        // Each round starts from a clean small save, so no round inherits what the last kill left.
        ASSERT_TRUE(SaveUserFile(UserFile(), SampleJob(), small, m_reporter));
        ASSERT_TRUE(testing::KillSaveAtFile(stopAt, [&](testing::CStopAtReplace& stopper) {
            SaveUserFile(UserFile(), SampleJob(), large, stopper);
        })) << "the save reached the file";

        // At most one temporary per target may be left.
        const Names targets = testing::LeftTemporaryTargets(m_folder.Entries());
        EXPECT_FALSE(targets.empty()) << "the save was cut off with its new content unplaced";
        // adjacent_find finds no repeated neighbouring target among the left temporaries.
        EXPECT_TRUE(std::adjacent_find(targets.begin(), targets.end()) == targets.end());
        CJobData job;
        CTankArray loaded;
        ASSERT_TRUE(LoadUserFile(UserFile(), job, loaded, m_reporter));
        EXPECT_TRUE(m_reporter.m_texts.empty());
        for (int t = 0; t < kTankCount; ++t) {
            const std::size_t count = loaded[static_cast<std::size_t>(t)].m_listReference.size();
            // The "ul" file of tank t is the (3t+2)-th file written.
            const bool replaced = stopAt > 3 * t + 1;
            EXPECT_EQ(count,
                      replaced ? 2000u : small[static_cast<std::size_t>(t)].m_listReference.size())
                << "tank " << t + 1;
        }
        // The next save of the job clears what the killed one left.
        ASSERT_TRUE(SaveUserFile(UserFile(), SampleJob(), small, m_reporter));
        // 13 entries means the clean save removed every temporary left by the kill.
        EXPECT_EQ(m_folder.Entries().size(), 13u);
    }
}

TEST_F(UserFileTest, HostileUserFilesAreRefusedWithoutReadingThem) {
    // A fifo, a symlink to /dev/zero, /dev/zero itself and a file just over 16 MiB are refused by
    // type or size before reading, so none blocks or reads endlessly.
    ASSERT_EQ(::mkfifo((m_folder / "fifo.usr").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (m_folder / "zero.usr").c_str()), 0);
    WriteWhole(m_folder / "huge.usr", "");
    ASSERT_EQ(::truncate((m_folder / "huge.usr").c_str(), 16 * 1024 * 1024 + 1), 0);
    struct Case {
        std::string path;
        std::string text;
    } const cases[] = {
        {m_folder / "fifo.usr", m_folder / "fifo.usr" + " is not a regular file."},
        {m_folder / "zero.usr", m_folder / "zero.usr" + " is not a regular file."},
        {"/dev/zero", "/dev/zero is not a regular file."},
        {m_folder / "huge.usr", m_folder / "huge.usr" + " is too large to be read."},
    };
    for (const Case& c : cases) {
        m_reporter.m_texts.clear();
        CJobData job = SampleJob();
        CTankArray tanks = SampleTanks();
        EXPECT_FALSE(LoadUserFile(c.path, job, tanks, m_reporter)) << c.path;
        EXPECT_EQ(m_reporter.m_texts, Names{c.text});
        EXPECT_EQ(job.m_strCustName, "Smith Oil") << "the job is unchanged";
    }
}

TEST_F(UserFileTest, LineBreaksInFieldsAreStoredAsSpaces) {
    CJobData job = SampleJob();
    job.m_strCustName = "ACME\nCorp";
    job.m_strOperator = "J.\r\nDoe";
    CTankArray tanks = SampleTanks();
    tanks[0].m_strDescription = "North\rtank";
    ASSERT_TRUE(SaveUserFile(UserFile(), job, tanks, m_reporter));
    // Each line break is replaced, so the user file keeps its 31 lines.
    EXPECT_EQ(SplitTextLines(ReadWhole(UserFile())).size(), 31u);

    CJobData loaded;
    CTankArray loadedTanks;
    ASSERT_TRUE(LoadUserFile(UserFile(), loaded, loadedTanks, m_reporter));
    EXPECT_EQ(loaded.m_strCustName, "ACME Corp");
    // CR and LF each become one space, so CR LF leaves two spaces.
    EXPECT_EQ(loaded.m_strOperator, "J.  Doe");
    EXPECT_EQ(loaded.m_strCustAddress, "1 Main St") << "no later line shifted";
    EXPECT_EQ(loadedTanks[0].m_strDescription, "North tank");
    EXPECT_EQ(loadedTanks[0].m_strProductType, "Diesel");
}

TEST_F(UserFileTest, EveryCityStateAndZipComesBackAsEntered) {
    struct Case {
        std::string city, state, zip;
    } const cases[] = {
        {"Hell's Kitchen", "", ""},      {"Albany", "New York", "12207"},
        {"Springfield,", "IL", "62701"}, {"Area 51", "", ""},
        {"London", "", "SW1A 1AA"},      {"", "TX", ""},
        {" Leading", "OH ", "45402"},
    };
    for (const Case& c : cases) {
        CJobData job = SampleJob();
        job.m_strUserFile = UserFile();
        job.m_strCustCity = c.city;
        job.m_strCustState = c.state;
        job.m_strCustZip = c.zip;
        job.m_strSiteCity = c.city;
        job.m_strSiteState = c.state;
        job.m_strSiteZip = c.zip;
        CTankArray tanks = SampleTanks();
        ASSERT_TRUE(SaveUserFile(UserFile(), job, tanks, m_reporter));
        CJobData loaded;
        // m_strUserFile was set on the saved job so whole-job equality can hold.
        ASSERT_TRUE(LoadUserFile(UserFile(), loaded, tanks, m_reporter));
        EXPECT_EQ(loaded, job) << "\"" << c.city << "\" \"" << c.state << "\" \"" << c.zip << "\"";
    }
    // The joined lines stay as any reader of the 31 lines expects them.
    const Names lines = SplitTextLines(ReadWhole(UserFile()));
    // The joined line still has single-space separators, here around "OH " with its own trailing
    // space; the last case leaves the file at 40 lines.
    EXPECT_EQ(lines[3], " Leading OH  45402");
    EXPECT_EQ(lines.size(), 40u);
}

TEST_F(UserFileTest, OrdinaryCityStateZipKeepsTheFileAtItsThirtyOneLines) {
    CTankArray tanks = SampleTanks();
    ASSERT_TRUE(SaveUserFile(UserFile(), SampleJob(), tanks, m_reporter));
    // Values that split back cleanly need no lines beyond the 31.
    EXPECT_EQ(SplitTextLines(ReadWhole(UserFile())).size(), 31u);
}

TEST_F(UserFileTest, AJoinedLineEditedByHandIsReadAsItStands) {
    CJobData job = SampleJob();
    job.m_strCustCity = "Hell's Kitchen";
    job.m_strCustState = "";
    job.m_strCustZip = "";
    CTankArray tanks = SampleTanks();
    ASSERT_TRUE(SaveUserFile(UserFile(), job, tanks, m_reporter));
    Names lines = SplitTextLines(ReadWhole(UserFile()));
    // The load returns the hand-edited joined line's fields, not the values saved before the edit.
    lines[3] = "Dayton OH 45402";
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    WriteWhole(UserFile(), text);
    CJobData loaded;
    ASSERT_TRUE(LoadUserFile(UserFile(), loaded, tanks, m_reporter));
    EXPECT_EQ(loaded.m_strCustCity, "Dayton");
    EXPECT_EQ(loaded.m_strCustState, "OH");
    EXPECT_EQ(loaded.m_strCustZip, "45402");
}

TEST_F(UserFileTest, PressuresComeBackAsTyped) {
    CTankArray tanks = SampleTanks();
    tanks[0].m_dBeginBottlePressure = 1.2345678;
    tanks[0].m_dEndBottlePressure = 0.1;
    tanks[0].m_dBeginTankPressure = 123456789.123;
    ASSERT_TRUE(SaveUserFile(UserFile(), SampleJob(), tanks, m_reporter));
    const Names lines = SplitTextLines(ReadWhole(m_folder / "Smith.pr1"));
    // The second line of a pr file holds the end bottle pressure; 0.1 fits six decimals, while the
    // longer values below must still round-trip exactly.
    EXPECT_EQ(lines[1], "0.100000") << "six decimals where they are enough";
    CJobData job;
    CTankArray loaded;
    ASSERT_TRUE(LoadUserFile(UserFile(), job, loaded, m_reporter));
    EXPECT_EQ(loaded[0].m_dBeginBottlePressure, 1.2345678);
    EXPECT_EQ(loaded[0].m_dEndBottlePressure, 0.1);
    EXPECT_EQ(loaded[0].m_dBeginTankPressure, 123456789.123);
}

TEST(NewJob, TakesTheContractorDefaultsAndEmptiesTheCustomer) {
    testing::FakeProfile profile;
    const char* keys[] = {"Name",      "Address",  "City",        "State",     "Zip",
                          "Telephone", "Operator", "Certificate", "Expiration"};
    for (const char* key : keys) {
        profile.Text("Contractor", key, std::string("v-") + key);
    }
    CJobData job = SampleJob();
    CTankArray tanks = SampleTanks();
    // The last argument stamps the fresh tanks; their stamps must match a CTankInfo(0).
    NewJob("/jobs/New.usr", CContractorDefaults::Read(profile), job, tanks, 0);

    CJobData expected;
    expected.m_strUserFile = "/jobs/New.usr";
    expected.m_strContName = "v-Name";
    expected.m_strContAddress = "v-Address";
    expected.m_strContCity = "v-City";
    expected.m_strContState = "v-State";
    expected.m_strContZip = "v-Zip";
    expected.m_strContPhone = "v-Telephone";
    expected.m_strOperator = "v-Operator";
    expected.m_strCertification = "v-Certificate";
    expected.m_strExpiration = "v-Expiration";
    // The site is left as it was.
    expected.m_strSiteAddress = "Highway 7";
    expected.m_strSiteCity = "Fort Worth";
    expected.m_strSiteState = "TX";
    EXPECT_EQ(job, expected);
    const CTankInfo fresh(0);
    for (const CTankInfo& tank : tanks) {
        EXPECT_TRUE(tank.m_listReference.empty());
        EXPECT_TRUE(tank.m_strDescription.empty());
        EXPECT_EQ(tank.m_nTestResult, -1);
        EXPECT_EQ(tank.m_strTestDate, fresh.m_strTestDate);
        EXPECT_EQ(tank.m_strTestTime, fresh.m_strTestTime);
    }
}

TEST(NewJob, WithoutContractorSettingsEveryContractorFieldIsEmpty) {
    const testing::FakeProfile profile;
    CJobData job = SampleJob();
    CTankArray tanks;
    // With an empty profile every contractor field is empty, and the customer is emptied as
    // before.
    NewJob("New.usr", CContractorDefaults::Read(profile), job, tanks);
    EXPECT_EQ(job.m_strContName, "");
    EXPECT_EQ(job.m_strContPhone, "");
    EXPECT_EQ(job.m_strExpiration, "");
    EXPECT_EQ(job.m_strCustName, "");
}

}  // namespace
}  // namespace zv
