/*
 * Tests CJobSession together with the free functions that record what a tank capture leaves
 * behind. They cover tank selection, clearing a test outdated by a new reference, reset questions
 * and outcomes, end-of-run bookkeeping, status string ids, the save prompt loop, save/load/new,
 * and refusing to save over protected files. The session's clock always returns kMoment, so
 * written dates equal FormatTankDate(kMoment) and FormatTankTime(kMoment). ScriptedQuestions plays
 * the user: it gives one preset answer, replays a queue of save paths, and records each question
 * and each offered name. Fixture tests share one session, reporter, scratch folder and script, and
 * Fill builds the modified job most save tests start from.
 */
#include "job/job_session.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/verizo_engine.h"
#include "base/framework_exceptions.h"
#include "base/string_table.h"
#include "job_test_support.h"

namespace zv {
namespace {

using testing::CaptureReporter;
using testing::Exists;
using testing::ReadWhole;
using testing::ScratchFolder;
using testing::WriteWhole;
using Answer = CSaveQuestions::Answer;

// The fixed instant every session's clock returns here, so expected dates and times can be
// computed with the same formatting functions.
constexpr std::time_t kMoment = 1309780800;

// Answers from a script and notes what was asked.
class ScriptedQuestions : public CSaveQuestions {
public:
    // Cancel by default, so a fixture test that never sets an answer sees a refusal.
    // ConfirmSaveAsksOnlyWhenModified relies on this.
    Answer m_answer = Answer::Cancel;
    // Consumed front first. nullopt stands for a cancelled dialog, and once the queue is empty
    // every further dialog is cancelled.
    std::deque<std::optional<std::string>> m_paths;
    std::vector<std::string> m_questions;
    // Initial names offered to each dialog, in order. Their count is the number of dialogs opened.
    std::vector<std::string> m_offered;

    Answer AskToSave(const std::string& question) override {
        m_questions.push_back(question);
        return m_answer;
    }
    std::optional<std::string> AskWhereToSave(const std::string& initialName) override {
        m_offered.push_back(initialName);
        if (m_paths.empty()) {
            return std::nullopt;
        }
        auto path = m_paths.front();
        m_paths.pop_front();
        return path;
    }
};

class JobSessionTest : public ::testing::Test {
protected:
    CaptureReporter m_reporter;
    // m_reporter is declared first, so it is already constructed when the session is given a
    // reference to it.
    CJobSession m_session{m_reporter, [] { return kMoment; }};
    ScratchFolder m_folder;
    ScriptedQuestions m_questions;

    // A modified job with a customer and a judged tank 2.
    void Fill() {
        m_session.Job().m_strCustName = "Smith Oil";
        // Index 1 is the tank the comments call tank 2.
        m_session.Tanks()[1].m_listReference.push_back({1.5, 2.5});
        m_session.Tanks()[1].m_nReferenceStatus = kStatusOk;
        m_session.Tanks()[1].m_listTest.push_back({1.0, 2.0});
        m_session.Tanks()[1].m_nTestResult = 0;
        m_session.SetModified();
    }
    // A path whose folder is a plain file: no save can succeed there, whoever runs the test.
    std::string Unwritable() {
        // This regular file sits where a folder would be, so any open beneath it fails at path
        // lookup rather than on permission bits.
        WriteWhole(m_folder / "plain", "x");
        return m_folder / "plain/Job.usr";
    }
};

TEST_F(JobSessionTest, TankSelectionRules) {
    EXPECT_EQ(m_session.CurTank(), -1);
    EXPECT_EQ(m_session.GetCurTank(), nullptr);
    EXPECT_FALSE(m_session.IsReferenceOk());
    m_session.SelectTank(1);
    EXPECT_EQ(m_session.GetCurTank(), &m_session.Tanks()[1]);
    EXPECT_FALSE(m_session.IsReferenceOk());
    m_session.Tanks()[1].m_nReferenceStatus = kStatusOk;
    EXPECT_TRUE(m_session.IsReferenceOk());
    // A rejected index throws and leaves the previous selection at 1.
    for (int bad : {-2, 4, 100}) {
        EXPECT_THROW(m_session.SelectTank(bad), CInvalidArgException);
        EXPECT_THROW(m_session.Tank(bad), CInvalidArgException);
        EXPECT_EQ(m_session.CurTank(), 1);
    }
    m_session.SelectTank(-1);
    EXPECT_EQ(m_session.GetCurTank(), nullptr);
}

TEST_F(JobSessionTest, NewReferenceClearsTheTestJudgedAgainstTheOldOne) {
    Fill();
    // Clears the flag so the checks below show whether ClearOutdatedTest itself marks the job
    // modified.
    m_session.SetModified(false);
    // Tank 0 holds no test, so nothing is cleared and the flag stays false.
    m_session.SelectTank(0);
    EXPECT_FALSE(m_session.ClearOutdatedTest());
    EXPECT_FALSE(m_session.IsModified());

    m_session.SelectTank(1);
    // Only the test side goes: its samples empty and its result returns to -1, while the one
    // reference sample stays.
    EXPECT_TRUE(m_session.ClearOutdatedTest());
    EXPECT_TRUE(m_session.Tanks()[1].m_listTest.empty());
    EXPECT_EQ(m_session.Tanks()[1].m_nTestResult, -1);
    EXPECT_EQ(m_session.Tanks()[1].m_listReference.size(), 1u);
    EXPECT_TRUE(m_session.IsModified());

    // A verdict read from a file without samples is a test too.
    m_session.Tanks()[2].m_nTestResult = 1;
    m_session.SelectTank(2);
    EXPECT_TRUE(m_session.ClearOutdatedTest());
    EXPECT_EQ(m_session.Tanks()[2].m_nTestResult, -1);
}

// A Reset that would discard a result asks first; one that discards only samples does not.
TEST(ResetQuestionTest, AsksOnlyWhenAResultWouldGo) {
    // reference and test are sample counts. An empty referenceMentions or testMentions means no
    // question is expected; otherwise it is a substring the question must contain.
    struct Case {
        const char* name;
        std::size_t reference;
        int status;
        std::size_t test;
        int result;
        const char* referenceMentions;  // empty: no question
        const char* testMentions;
    };
    const Case cases[] = {
        {"nothing stored", 0, kStatusNone, 0, kResultNone, "", ""},
        {"a reference cut short", 4, kStatusNone, 0, kResultNone, "", ""},
        {"a classified reference", 11, kStatusLow, 0, kResultNone, "classified LOW", ""},
        {"an OK reference with a GOOD test", 11, kStatusOk, 20, kResultGood,
         "(OK) and the test and result", "result, GOOD"},
        {"a test cut short", 11, kStatusOk, 5, kResultNone, "(OK) and the test", ""},
        {"a failed input", 11, kStatusOk, 20, kResultInputFailed, "(OK) and the test",
         "result, INPUT-FAILED"},
    };
    for (const Case& c : cases) {
        CTankInfo tank(0);
        // Default samples are enough, since these cases differ only in counts, status and result.
        tank.m_listReference.resize(c.reference);
        tank.m_nReferenceStatus = c.status;
        tank.m_listTest.resize(c.test);
        tank.m_nTestResult = c.result;
        const std::string reference = ResetReferenceQuestion(tank);
        const std::string test = ResetTestQuestion(tank);
        // find("") returns 0, so for an empty expectation the find check always passes, and this
        // emptiness check alone proves no question is asked.
        EXPECT_EQ(reference.empty(), *c.referenceMentions == '\0') << c.name << ": " << reference;
        EXPECT_NE(reference.find(c.referenceMentions), std::string::npos) << c.name << reference;
        EXPECT_EQ(test.empty(), *c.testMentions == '\0') << c.name << ": " << test;
        EXPECT_NE(test.find(c.testMentions), std::string::npos) << c.name << test;
    }
}

// A reference at rest of the default length, both bands near 50.
CSampleList QuietReference() {
    // i = 0 gives {50, 48} and i = 10 gives {60, 58}, so the bands span 50..60 and 48..58.
    CSampleList series;
    for (int i = 0; i < 11; ++i) {
        series.push_back({50.0 + i, 48.0 + i});
    }
    return series;
}

// A Reset discards its own series; a reference Reset also outdates the test judged against it,
// which the session then clears. Nothing is discarded from an empty series.
TEST(CaptureOutcomeTest, ResetsSayWhatTheyDiscard) {
    struct Case {
        const char* name;
        std::size_t reference;
        std::size_t test;
        int result;
        // referenceCleared and testCleared say whether each Reset reports discarding something;
        // testOutdated says whether the reference Reset flags the test.
        bool referenceCleared;
        bool testOutdated;
        bool testCleared;
    };
    const Case cases[] = {
        {"nothing stored", 0, 0, kResultNone, false, false, false},
        {"a reference alone", 11, 0, kResultNone, true, false, false},
        {"a reference and a judged test", 11, 20, kResultGood, true, true, true},
        {"a test cut short", 11, 5, kResultNone, true, true, true},
        {"a verdict read without samples", 11, 0, kResultFail, true, true, false},
        {"a test without a reference", 0, 20, kResultFail, false, false, true},
    };
    for (const Case& c : cases) {
        CTankInfo tank(0);
        tank.m_listReference.resize(c.reference);
        // Status is OK whenever reference samples exist, so the cases differ only in counts and
        // result.
        tank.m_nReferenceStatus = c.reference > 0 ? kStatusOk : kStatusNone;
        tank.m_listTest.resize(c.test);
        tank.m_nTestResult = c.result;

        // Each Reset works on its own copy, so both start from the same tank.
        CTankInfo referenceReset = tank;
        const CResetOutcome reference = ResetReference(referenceReset);
        EXPECT_EQ(reference.m_bCleared, c.referenceCleared) << c.name;
        EXPECT_EQ(reference.m_bTestOutdated, c.testOutdated) << c.name;
        EXPECT_TRUE(referenceReset.m_listReference.empty()) << c.name;
        EXPECT_EQ(referenceReset.m_nReferenceStatus, kStatusNone) << c.name;
        // The test itself goes through the session, which marks the job modified.
        EXPECT_EQ(referenceReset.m_listTest.size(), c.test) << c.name;

        CTankInfo testReset = tank;
        const CResetOutcome test = ResetTest(testReset);
        EXPECT_EQ(test.m_bCleared, c.testCleared) << c.name;
        // ResetTest never outdates anything, and the reference length is left as it was.
        EXPECT_FALSE(test.m_bTestOutdated) << c.name;
        EXPECT_TRUE(testReset.m_listTest.empty()) << c.name;
        EXPECT_EQ(testReset.m_listReference.size(), c.reference) << c.name;
    }
}

TEST(CaptureOutcomeTest, ANewReferenceAsksOnlyOverAStoredTest) {
    CTankInfo tank(0);
    tank.m_listReference = QuietReference();
    tank.m_nReferenceStatus = kStatusOk;
    // No test samples and no verdict, so no question. Three samples, or a verdict alone, bring the
    // kIdsNewReference text.
    EXPECT_EQ(NewReferenceQuestion(tank), "");
    tank.m_listTest.resize(3);
    EXPECT_EQ(NewReferenceQuestion(tank), LoadString(kIdsNewReference));
    // A verdict read from a file without samples is a test too.
    tank.m_listTest.clear();
    tank.m_nTestResult = kResultFail;
    EXPECT_EQ(NewReferenceQuestion(tank), LoadString(kIdsNewReference));
}

TEST(CaptureOutcomeTest, AReferenceRunKeepsItsThresholdsResamplingAndStatus) {
    CEngineSettings settings;
    // Values away from the defaults, so stored copies show where they came from; the first stored
    // bin must start at 180.
    settings.m_dHigh = 300.0;
    settings.m_nFirst12k = 180;
    const CResampledRun resampled{48000, 62500};

    CTankInfo tank(0);
    tank.m_listReference = QuietReference();
    tank.m_listTest.resize(20);
    tank.m_nTestResult = kResultGood;
    // The reference judges OK and the tank already holds a 20-sample judged test, so the end
    // result flags that test as outdated.
    const CReferenceRunEnd end = EndReferenceRun(tank, settings, resampled);
    EXPECT_EQ(tank.m_judgedWith, std::optional(settings.Thresholds()));
    EXPECT_EQ(tank.m_referenceResampled, std::optional(resampled));
    EXPECT_EQ(tank.m_referenceBands, std::optional(settings.Bands()));
    EXPECT_EQ(tank.m_referenceBands->m_bins[0].m_nFirst, 180);
    EXPECT_EQ(end.m_judgement.m_nStatus, kStatusOk);
    EXPECT_EQ(tank.m_nReferenceStatus, kStatusOk);
    EXPECT_TRUE(end.m_bTestOutdated);
    EXPECT_EQ(ReferenceStatusId(end.m_judgement), kIdsStatusOk);

    // A run without resampling forgets the earlier run's; too few samples give no status.
    CTankInfo shortRun(0);
    shortRun.m_listReference.resize(4, {50.0, 50.0});
    shortRun.m_referenceResampled = resampled;
    // nullopt resampling must clear the value copied from the earlier run rather than keep it.
    const CReferenceRunEnd cut = EndReferenceRun(shortRun, settings, std::nullopt);
    EXPECT_EQ(shortRun.m_referenceResampled, std::nullopt);
    EXPECT_EQ(shortRun.m_nReferenceStatus, kStatusNone);
    EXPECT_FALSE(cut.m_bTestOutdated);
    EXPECT_EQ(ReferenceStatusId(cut.m_judgement), kIdsIncomplete);
}

TEST(CaptureOutcomeTest, AStoredReferenceReadsAsItDidWhenRecorded) {
    CTankInfo tank(0);
    tank.m_listReference = QuietReference();
    // A kept high threshold of 55 lies inside the 50..60 span of QuietReference, and with it the
    // series must read HIGH. The default settings read the same series as OK.
    CJudgementThresholds kept;
    kept.m_dHigh = 55.0;
    tank.m_judgedWith = kept;
    const CEngineSettings inForce;
    EXPECT_EQ(JudgeStoredReference(tank, inForce).m_nStatus, kStatusHigh);
    EXPECT_EQ(tank.m_nReferenceStatus, kStatusHigh);
    // A record that kept none is judged with the thresholds in force.
    tank.m_judgedWith.reset();
    EXPECT_EQ(JudgeStoredReference(tank, inForce).m_nStatus, kStatusOk);
    EXPECT_EQ(tank.m_nReferenceStatus, kStatusOk);
}

TEST(CaptureOutcomeTest, ATestRunKeepsItsVerdictAndWhenItRan) {
    CEngineSettings settings;
    // The delay must be copied to m_nTestDelay on the tank.
    settings.m_nDelay = 1500;
    CTankInfo tank(0);
    tank.m_listReference = QuietReference();
    tank.m_nReferenceStatus = kStatusOk;
    // Twenty samples at 55 on both bands, against the quiet OK reference, are expected to judge
    // GOOD.
    tank.m_listTest = CSampleList(20, CSample{55.0, 55.0});
    // The date the tank was built with, to show that a run without a time leaves it untouched.
    const std::string madeOn = tank.m_strTestDate;

    // A copy, so the timed run below starts from the same tank.
    CTankInfo unknownTime = tank;
    EndTestRun(unknownTime, settings, std::nullopt, std::nullopt);
    EXPECT_EQ(unknownTime.m_nTestResult, kResultGood);
    EXPECT_EQ(unknownTime.m_strTestDate, madeOn);
    EXPECT_EQ(TestStatusId(unknownTime), kIdsResultGood);

    const CResampledRun resampled{44100, 62500};
    EndTestRun(tank, settings, resampled, kMoment);
    EXPECT_EQ(tank.m_judgedWith, std::optional(settings.Thresholds()));
    EXPECT_EQ(tank.m_testResampled, std::optional(resampled));
    // The charts place each sample at its own time.
    EXPECT_EQ(tank.m_nTestDelay, std::optional(1500));
    // The record names the bands the run summed, whatever the settings say by then.
    EXPECT_EQ(tank.m_testBands, std::optional(settings.Bands()));
    EXPECT_EQ(tank.m_strTestDate, FormatTankDate(kMoment));
    EXPECT_EQ(tank.m_strTestTime, FormatTankTime(kMoment));

    // Samples without a verdict (a cancelled run) read "Incomplete".
    tank.m_listTest.resize(5);
    EndTestRun(tank, settings, std::nullopt, kMoment);
    EXPECT_EQ(tank.m_nTestResult, kResultNone);
    EXPECT_EQ(TestStatusId(tank), kIdsIncomplete);
}

TEST(CaptureOutcomeTest, TheReferenceStatusLine) {
    struct Case {
        const char* name;
        int status;
        bool incomplete;
        bool refused;
        int id;
    };
    // Too few samples give kIdsIncomplete whether or not thresholds were refused. Refusal alone
    // gives id 0, meaning no status line.
    const Case cases[] = {
        {"classified NOISEY", kStatusNoisey, false, false, kIdsStatusNoisey},
        {"too few samples", kStatusNone, true, false, kIdsIncomplete},
        {"too few samples, thresholds refused", kStatusNone, true, true, kIdsIncomplete},
        {"thresholds refused", kStatusNone, false, true, 0},
        {"not judged", kStatusNone, false, false, kIdsIncomplete},
    };
    for (const Case& c : cases) {
        CJudgement judgement;
        judgement.m_nStatus = c.status;
        judgement.m_bReferenceIncomplete = c.incomplete;
        if (c.refused) {
            // Any non-empty problem list counts as refused; the text itself is not checked.
            judgement.m_problems.push_back("High below Low");
        }
        EXPECT_EQ(ReferenceStatusId(judgement), c.id) << c.name;
    }
}

TEST_F(JobSessionTest, SaveQuestionNamesTheUserFile) {
    EXPECT_EQ(m_session.SaveQuestion(), "Save changes?");
    m_session.Job().m_strUserFile = "/jobs/A.usr";
    EXPECT_EQ(m_session.SaveQuestion(), "Save changes to /jobs/A.usr?");
}

TEST_F(JobSessionTest, ConfirmSaveAsksOnlyWhenModified) {
    // An unmodified job returns true without asking. Once modified, the default Cancel answer
    // makes it return false after exactly one question.
    EXPECT_TRUE(m_session.ConfirmSave(m_questions));
    EXPECT_TRUE(m_questions.m_questions.empty());
    m_session.SetModified();
    EXPECT_FALSE(m_session.ConfirmSave(m_questions));
    EXPECT_EQ(m_questions.m_questions.size(), 1u);
}

// goesOn is PromptSave's expected return, saved whether the good path ends up written, and dialogs
// the expected number of AskWhereToSave calls.
struct PromptCase {
    const char* name;
    bool named;  // the job has a user file
    Answer answer;
    std::vector<std::optional<std::string>> paths;  // "bad", "good" or none, in dialog order
    bool goesOn;
    bool saved;
    std::size_t dialogs;
};

class SavePrompt : public JobSessionTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(SavePrompt, Decides) {
    const PromptCase& c = GetParam();
    const std::string bad = Unwritable();
    const std::string good = m_folder / "Good.usr";
    Fill();
    // A named job starts from the unwritable path, so its direct save always fails first. An
    // unnamed job starts empty and goes straight to the dialog.
    const std::string before = c.named ? bad : std::string();
    m_session.Job().m_strUserFile = before;
    m_questions.m_answer = c.answer;
    for (const auto& path : c.paths) {
        // A missing entry cancels the dialog, "bad" stands for the unwritable path, and any other
        // word for the good one.
        m_questions.m_paths.push_back(!path            ? std::nullopt
                                      : *path == "bad" ? std::optional<std::string>(bad)
                                                       : std::optional<std::string>(good));
    }

    EXPECT_EQ(m_session.PromptSave(m_questions), c.goesOn);
    // Each case asks AskToSave exactly once, however many dialogs follow.
    EXPECT_EQ(m_questions.m_questions.size(), 1u);
    EXPECT_EQ(m_questions.m_offered.size(), c.dialogs);
    EXPECT_EQ(Exists(good), c.saved);
    // Only a save that succeeded leaves nothing to ask about.
    EXPECT_EQ(m_session.IsModified(), !c.saved);
    if (c.saved) {
        EXPECT_EQ(m_session.Job().m_strUserFile, good);
        // The config companion is stored under the user file's name with its own extension and no
        // folder: Good.usr gives Good.cf1.
        EXPECT_EQ(m_session.Tanks()[0].m_strConfigFile, "Good.cf1");
    } else {
        // Until a save succeeds the job stays as it was.
        EXPECT_EQ(m_session.Job().m_strUserFile, before);
        EXPECT_EQ(m_session.Tanks()[0].m_strConfigFile, "");
    }
    // After a failure the dialog starts from the place that failed.
    for (std::size_t i = 1; i < m_questions.m_offered.size(); ++i) {
        EXPECT_EQ(m_questions.m_offered[i], bad);
    }
}

// For example, UnnamedFailsTwiceThenSaves answers Yes and opens a dialog. "bad" fails twice, and
// each failure reopens the dialog from bad; "good" then succeeds, giving 3 dialogs and a true
// return. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavePrompt,
    ::testing::Values(
        PromptCase{"NoGoesOnUnsaved", true, Answer::No, {}, true, false, 0},
        PromptCase{"CancelStops", true, Answer::Cancel, {}, false, false, 0},
        PromptCase{
            "UnnamedCancelledDialogStops", false, Answer::Yes, {std::nullopt}, false, false, 1},
        PromptCase{"UnnamedSaves", false, Answer::Yes, {"good"}, true, true, 1},
        PromptCase{
            "FailedSaveCancelledKeepsTheJob", true, Answer::Yes, {std::nullopt}, false, false, 1},
        PromptCase{"FailedSaveThenElsewhere", true, Answer::Yes, {"good"}, true, true, 1},
        PromptCase{"UnnamedFailsTwiceThenSaves",
                   false,
                   Answer::Yes,
                   {"bad", "bad", "good"},
                   true,
                   true,
                   3},
        PromptCase{"UnnamedFailsThenCancelled",
                   false,
                   Answer::Yes,
                   {"bad", std::nullopt},
                   false,
                   false,
                   2}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return info.param.name; });

TEST_F(JobSessionTest, SaveLoadAndNew) {
    Fill();
    const std::string path = m_folder / "A.usr";
    ASSERT_TRUE(m_session.Save(path));
    EXPECT_TRUE(m_reporter.m_texts.empty());

    // Shares the reporter, so errors from either session land in one list.
    CJobSession other(m_reporter, [] { return kMoment; });
    ASSERT_TRUE(other.Load(path));
    EXPECT_EQ(other.Job().m_strCustName, "Smith Oil");
    EXPECT_EQ(other.Job().m_strUserFile, path);
    EXPECT_EQ(other.Tanks()[1].m_nTestResult, 0);

    // A user file that cannot be read changes nothing.
    EXPECT_FALSE(other.Load(m_folder / "missing.usr"));
    EXPECT_EQ(m_reporter.m_texts.size(), 1u);
    EXPECT_EQ(other.Job().m_strUserFile, path);
    EXPECT_EQ(other.Tanks()[1].m_listTest.size(), 1u);

    CContractorDefaults defaults;
    defaults.m_strName = "Tank Testers Inc";
    other.Job().m_strSiteCity = "Fort Worth";
    // New sets the path, takes the contractor name from the defaults, clears the customer and the
    // tank samples, keeps the site city and writes no file.
    other.New(m_folder / "B.usr", defaults);
    EXPECT_EQ(other.Job().m_strUserFile, m_folder / "B.usr");
    EXPECT_EQ(other.Job().m_strCustName, "");
    EXPECT_EQ(other.Job().m_strContName, "Tank Testers Inc");
    EXPECT_EQ(other.Job().m_strSiteCity, "Fort Worth");
    EXPECT_TRUE(other.Tanks()[1].m_listTest.empty());
    EXPECT_FALSE(Exists(m_folder / "B.usr"));
}

// No save writes its user file or a companion over a file the tester reads, whatever link leads
// there; under another name it leaves the files the open job was read from, stored names too.
TEST_F(JobSessionTest, SaveRefusesTheTestersFilesAndTheFilesTheJobWasReadFrom) {
    Fill();
    const std::string own = m_folder / "J.usr";
    // Writes J.usr together with its companions; J.ul1 is one of them, as a case below relies on.
    ASSERT_TRUE(m_session.Save(own));
    // Tank 2 as a load reads it when its derived file is unusable: from its stored name.
    WriteWhole(m_folder / "K.pdf", "tank 2\n");
    m_session.Tanks()[1].m_strSampleFile = "K.pdf";
    // Each file holds its own name, so any overwrite would show as changed content.
    for (const char* name : {"Zevodu.conf", "board.ini", "site.raw", "archive.sqlite"}) {
        WriteWhole(m_folder / name, name);
    }
    // A save as Linked.usr would write its companion Linked.ul3 through this link into site.raw.
    // The refusal names the link path, not the recording.
    std::filesystem::create_symlink(m_folder / "site.raw", m_folder / "Linked.ul3");
    // The list includes a -wal name that no file has, so protection goes by name, not by whether
    // the file exists.
    m_session.SetTesterFiles([this] {
        return std::vector<CProtectedFile>{{m_folder / "Zevodu.conf", "the settings file"},
                                           {m_folder / "board.ini", "the board file"},
                                           {m_folder / "site.raw", "the recording"},
                                           {m_folder / "archive.sqlite", "the archive"},
                                           {m_folder / "archive.sqlite-wal", "the archive"}};
    });

    struct Case {
        std::string target;
        std::string refused;  // the file named, as written; empty: saved
        std::string what;
    } const cases[] = {
        {m_folder / "Zevodu.conf", m_folder / "Zevodu.conf", "the settings file"},
        {m_folder / "board.ini", m_folder / "board.ini", "the board file"},
        {m_folder / "archive.sqlite-wal", m_folder / "archive.sqlite-wal", "the archive"},
        {m_folder / "Linked.usr", m_folder / "Linked.ul3", "the recording"},
        {m_folder / "K.pdf", m_folder / "K.pdf", "a file of the job (" + (m_folder / "K.pdf")},
        {m_folder / "J.ul1", m_folder / "J.ul1", "a file of the job (" + (m_folder / "J.ul1")},
        {m_folder / "Other.usr", "", ""},
        // Over its own name the job replaces its own files.
        {own, "", ""},
    };
    for (const Case& c : cases) {
        m_reporter.m_texts.clear();
        // Each case resets the user file, tank 2's stored sample name and the modified flag, so an
        // earlier successful save cannot affect the next case.
        m_session.Job().m_strUserFile = own;
        m_session.Tanks()[1].m_strSampleFile = "K.pdf";
        m_session.SetModified();
        // A snapshot of the named file, to prove a refused save left it unchanged.
        const std::string before = c.refused.empty() ? "" : ReadWhole(c.refused);
        EXPECT_EQ(m_session.Save(c.target), c.refused.empty()) << c.target;
        if (c.refused.empty()) {
            EXPECT_TRUE(m_reporter.m_texts.empty()) << c.target;
            continue;
        }
        ASSERT_EQ(m_reporter.m_texts.size(), 1u) << c.target;
        // rfind with position 0 matches only at the start, so this checks that the message begins
        // with the path, " is " and the description.
        EXPECT_EQ(m_reporter.m_texts[0].rfind(c.refused + " is " + c.what, 0), 0u)
            << m_reporter.m_texts[0];
        EXPECT_EQ(ReadWhole(c.refused), before) << c.target;
        EXPECT_EQ(m_session.Job().m_strUserFile, own);
        EXPECT_TRUE(m_session.IsModified());
    }
    // After every case, including the saves as Other.usr and over the job's own name, K.pdf keeps
    // its content.
    EXPECT_EQ(ReadWhole(m_folder / "K.pdf"), "tank 2\n");
}

}  // namespace
}  // namespace zv
