// The board file's edit model without a widget: boards added, changed and removed only in the
// model until Save, each refusal sent back to the field it concerns with nothing kept, what a
// changed board's form shows, the input changed only when asked, what is not saved yet, what
// Save writes to the board file and the settings, and what a failed check says to do next.
#include "acquisition/board_file_model.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "acquisition/board_library.h"
#include "support/test_files.h"

namespace zv {
namespace {

const std::string kPath = "/yard/boards.ini";
const std::string kYard =
    "; the north yard's stand\n"
    "[Board0]\n"
    "Signal = leak\n"
    "\n"
    "[board1]\n"
    "# fails to open\n"
    "OpenError = 17\n"
    "Signal = UNSTEADY\n"
    "\n"
    "[Board2]\n"
    "Kind = soundcard\n"
    "Device = hw:CARD=Gone,DEV=0\n";

using Field = CBoardEditRefusal::Field;

// Builds a model of kYard as an existing file with no read problem, with the given board and
// channel as the input loaded from the settings.
CBoardFileModel Yard(int loadedBoard = 0, const std::string& channel = "0") {
    CBoardFileModel model(kPath, loadedBoard, channel);
    model.Load(kYard, true, "");
    return model;
}

// Renders each listed row as "number: where" so a whole list can be compared in one expectation.
std::vector<std::string> Where(const CBoardFileModel& model) {
    std::vector<std::string> where;
    for (const CBoardListRow& row : model.Rows()) {
        where.push_back(std::to_string(row.m_row.m_nBoard) + ": " + row.m_strWhere);
    }
    return where;
}

// A full simulated form in form order (Signal, Recording, Seed) with only the seed varying.
CNewBoard Simulated(int board, const std::string& seed) {
    return {board, "simulated", {{"Signal", "quiet"}, {"Recording", ""}, {"Seed", seed}}};
}

// Edits are held in the model and marked in the row text until BoardFileText is written and
// BoardFileSaved is called.
TEST(BoardFileModel, EditsStayInTheModelAndAreMarkedInTheList) {
    CBoardFileModel model = Yard(2);
    EXPECT_EQ(Where(model), (std::vector<std::string>{"0: line 2", "1: line 5", "2: line 10"}));
    EXPECT_FALSE(model.BoardFileChanged());
    EXPECT_EQ(model.FreeNumbers(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));

    ASSERT_FALSE(model.Add(Simulated(4, "5")));
    std::vector<std::string> values;
    // While board 0 is being changed, FreeNumbers offers only board 0's own number.
    ASSERT_FALSE(model.BeginModify(0, values));
    EXPECT_EQ(model.FreeNumbers(), std::vector<int>{0}) << "a changed board keeps its number";
    bool changed = false;
    // The fourth argument is set to tell whether the form differs from what the file holds.
    ASSERT_FALSE(model.ApplyModify({0, "simulated", {{"Signal", "silent"}}}, changed));
    EXPECT_TRUE(changed);
    ASSERT_FALSE(model.RemoveRefusal(1));
    model.Remove(1);

    EXPECT_EQ(Where(model),
              (std::vector<std::string>{"0: changed, line 2", "2: line 5", "4: new, line 9"}));
    // Removing board 1 frees its number again.
    EXPECT_EQ(model.FreeNumbers(), (std::vector<int>{1, 3, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(model.BoardFileChanged());
    // Save re-reads the file: a line added meanwhile stays.
    const CBoardFileEdit edit = model.BoardFileText(kYard + "; noted meanwhile\n", true);
    EXPECT_EQ(edit.m_strProblem, "");
    // The edits are applied to the text passed in, not to the text first loaded, so the line
    // appended meanwhile sits before the new board.
    EXPECT_EQ(edit.m_strText,
              "; the north yard's stand\n[Board0]\nSignal = silent\n\n[Board2]\n"
              "Kind = soundcard\nDevice = hw:CARD=Gone,DEV=0\n; noted meanwhile\n\n"
              "[Board4]\nKind = simulated\nSignal = quiet\nSeed = 5\n");
    model.BoardFileSaved(edit.m_strText);
    EXPECT_FALSE(model.BoardFileChanged());
    EXPECT_EQ(Where(model), (std::vector<std::string>{"0: line 2", "2: line 5", "4: line 10"}));
}

// A refused Add reports which form field to return to and leaves the model exactly as loaded.
TEST(BoardFileModel, ARefusedEditNamesItsFieldAndKeepsNothing) {
    struct Case {
        const char* name;
        CNewBoard board;
        Field field;
        std::size_t key;
        const char* said;
    };
    // A bad Seed points at key 2 of the form; an unknown kind and a taken number point at their
    // own fields with key 0.
    const Case cases[] = {
        {"a value the library refuses", Simulated(3, "x"), Field::key, 2, "\"Seed\""},
        {"a kind the library does not know", {3, "usb", {}}, Field::kind, 0, "\"Kind\""},
        {"a number the file has already", Simulated(2, "1"), Field::number, 0, "board 2"},
    };
    for (const Case& c : cases) {
        CBoardFileModel model = Yard();
        const auto refusal = model.Add(c.board);
        ASSERT_TRUE(refusal) << c.name;
        EXPECT_EQ(refusal->m_field, c.field) << c.name;
        EXPECT_EQ(refusal->m_nKey, c.key) << c.name;
        EXPECT_NE(refusal->m_strText.find(c.said), std::string::npos) << refusal->m_strText;
        // No change, no model-wide problem and still the three loaded rows.
        EXPECT_FALSE(model.BoardFileChanged()) << c.name;
        EXPECT_EQ(model.Problem(), "") << c.name;
        EXPECT_EQ(model.Rows().size(), 3u) << c.name;
    }
}

// BeginModify fills the form from the file, and ApplyModify writes only keys whose values differ
// from it.
TEST(BoardFileModel, AChangedBoardShowsTheFilesValuesAndWritesOnlyWhatChanged) {
    CBoardFileModel model = Yard();
    std::vector<std::string> values;
    ASSERT_FALSE(model.BeginModify(1, values));
    EXPECT_EQ(model.Modifying(), 1);
    // A choice in the list's own spelling; a key left out empty, or its default in a list.
    EXPECT_EQ(values, (std::vector<std::string>{"unsteady", "", "", ""}));

    // Starts true so the test shows ApplyModify clears it when nothing differs.
    bool changed = true;
    ASSERT_FALSE(model.ApplyModify(
        {1,
         "simulated",
         {{"Signal", "unsteady"}, {"Recording", ""}, {"Seed", ""}, {"Channels", ""}}},
        changed));
    // The file's UNSTEADY matches the form's unsteady, so nothing differs.
    EXPECT_FALSE(changed) << "the form as shown is no change, whatever case the file has";
    // A successful ApplyModify ends the change, so no board is being modified.
    EXPECT_EQ(model.Modifying(), -1);
    EXPECT_FALSE(model.BoardFileChanged());

    ASSERT_FALSE(model.BeginModify(1, values));
    ASSERT_FALSE(model.ApplyModify(
        {1,
         "simulated",
         {{"Signal", "unsteady"}, {"Recording", ""}, {"Seed", "4"}, {"Channels", ""}}},
        changed));
    EXPECT_TRUE(changed);
    // Only "Seed = 4" is inserted after board 1's last key; "UNSTEADY" keeps its upper case
    // because Signal was not changed.
    EXPECT_EQ(model.BoardFileText(kYard, true).m_strText,
              "; the north yard's stand\n[Board0]\nSignal = leak\n\n[board1]\n"
              "# fails to open\nOpenError = 17\nSignal = UNSTEADY\nSeed = 4\n\n[Board2]\n"
              "Kind = soundcard\nDevice = hw:CARD=Gone,DEV=0\n");

    // A change the library refuses is sent back to the first changed field, and not kept.
    ASSERT_FALSE(model.BeginModify(2, values));
    // Board 2's form has Device, Channel and Rate; only Device is in the file.
    EXPECT_EQ(values, (std::vector<std::string>{"hw:CARD=Gone,DEV=0", "", ""}));
    const auto refusal = model.ApplyModify(
        {2, "soundcard", {{"Device", "hw:CARD=Gone,DEV=0"}, {"Channel", "300"}, {"Rate", ""}}},
        changed);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->m_field, Field::key);
    // Channel is key 1, the first key that differs from the file.
    EXPECT_EQ(refusal->m_nKey, 1u);
    EXPECT_EQ(model.Modifying(), 2) << "the form stays on the board";
    EXPECT_EQ(Where(model)[2], "2: line 11") << "board 2 is not marked changed";
}

// Only boards written in the file can be changed or removed.
TEST(BoardFileModel, OnlyBoardsOfTheFileAreChangedOrRemoved) {
    CBoardFileModel none(kPath, 0, "0");
    none.Load("", false, "");
    // With no file, number 0 is free, so a board 0 may replace the built-in one.
    EXPECT_EQ(none.FreeNumbers().front(), 0) << "the built-in board may be replaced";
    std::vector<std::string> values;
    for (const auto& refusal : {none.RemoveRefusal(0), none.BeginModify(0, values)}) {
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->m_field, Field::list);
        EXPECT_NE(refusal->m_strText.find("built-in"), std::string::npos);
    }
    ASSERT_FALSE(none.Add(Simulated(1, "1")));
    // Adding board 1 leaves 0 unavailable, because the written file will also hold a board 0.
    EXPECT_EQ(none.FreeNumbers().front(), 2) << "board 0 stays once the file is written";
    const auto unsaved = none.BeginModify(1, values);
    ASSERT_TRUE(unsaved);
    EXPECT_NE(unsaved->m_strText.find("not saved yet"), std::string::npos);
    // A new board is taken back without a question.
    EXPECT_FALSE(none.RemoveRefusal(1));
    // A board added since loading is dropped without asking, and the model is then unchanged.
    EXPECT_FALSE(none.RemoveNeedsAsking(1));
    none.Remove(1);
    EXPECT_FALSE(none.BoardFileChanged());

    CBoardFileModel yard = Yard(2);
    // Board 2 is the loaded input board, so its refusal points at the "Input" "Board" setting.
    const auto tester = yard.RemoveRefusal(2);
    ASSERT_TRUE(tester);
    EXPECT_NE(tester->m_strText.find("\"Input\" \"Board\""), std::string::npos);
    EXPECT_TRUE(yard.RemoveNeedsAsking(1));
    // The question starts with the board's number, kind and signal and names the board file.
    EXPECT_EQ(yard.RemoveQuestion(1).rfind("Remove board 1 (simulated, unsteady tank", 0), 0u);
    EXPECT_NE(yard.RemoveQuestion(1).find(kPath), std::string::npos);
    // Removing the board being changed ends the change.
    ASSERT_FALSE(yard.BeginModify(1, values));
    yard.Remove(1);
    EXPECT_EQ(yard.Modifying(), -1);
}

// The advice after a failed Check names the way that changes the board: Modify for a board of
// the file, Remove and Add for one not saved yet, a board in its place for the built-in one.
TEST(BoardFileModel, TheAdviceNamesTheButtonThatChangesTheBoard) {
    // Both models are built so one holds a file board, one an unsaved board and one only the
    // built-in board 0.
    CBoardFileModel none(kPath, 0, "0");
    none.Load("", false, "");
    ASSERT_FALSE(none.Add(Simulated(1, "1")));
    CBoardFileModel yard = Yard();
    struct Case {
        const char* name;
        const CBoardFileModel& model;
        int board;
        const char* advice;
    };
    const Case cases[] = {
        {"a board of the file", yard, 2, " with Modify"},
        {"a board not saved yet", none, 1, " (Remove the board, then Add it again)"},
        {"the built-in board", none, 0, " (Add a board 0 in its place)"},
    };
    // ChangeAdvice gives a fragment that CheckNextStep appends before its final period.
    for (const Case& c : cases) {
        const std::string change = c.model.ChangeAdvice(c.board);
        EXPECT_EQ(change, c.advice) << c.name;
        const std::string next = CheckNextStep("soundcard", "hw:CARD=USB,DEV=0", kErrNoDevice,
                                               ENOENT, CDeviceFile(), change);
        EXPECT_EQ(next, std::string("Plug in the card (or switch it on), or pick another device "
                                    "than \"hw:CARD=USB,DEV=0\"") +
                            c.advice + ".")
            << c.name;
    }
}

// A read problem keeps its message as the model's problem, and no board is listed or can be added.
TEST(BoardFileModel, AFileThatCannotBeReadTakesNoBoard) {
    CBoardFileModel model(kPath, 0, "0");
    model.Load("", true, "Cannot read the board configuration file /yard/boards.ini.");
    EXPECT_EQ(model.Problem(), "Cannot read the board configuration file /yard/boards.ini.");
    EXPECT_TRUE(model.Rows().empty());
    EXPECT_FALSE(model.CanAdd());
    // The settings are the settings file's, and can still be saved.
    EXPECT_FALSE(model.PickRefusal(-1, "2"));
    // A board of -1 and channel "2" are accepted, and picking them yields one settings change.
    EXPECT_EQ(model.PickChanges(-1, "2").size(), 1u);
}

// A pick is refused with Field::channel when its text is not a plain non-negative number that
// fits, or is beyond the board's channels.
TEST(BoardFileModel, TheChannelMustBeOneTheBoardHas) {
    struct Case {
        int board;
        const char* channel;
        const char* said;  // empty: accepted
    };
    // Board 0 accepts 0 to 7, and a leading plus passes; board 2, the sound card, offers only
    // channel 0; a negative, a trailing letter and an overflowing number are all refused as not a
    // channel number.
    const Case cases[] = {
        {0, "7", ""},
        {0, "+7", ""},
        {0, "8", "0 to 7"},
        {2, "1", "channels 0 only"},
        {0, "left", "not a channel number"},
        {0, "-1", "not a channel number"},
        {0, "3x", "not a channel number"},
        {0, "99999999999", "not a channel number"},
    };
    const CBoardFileModel model = Yard();
    for (const Case& c : cases) {
        const auto refusal = model.PickRefusal(c.board, c.channel);
        // An empty expectation marks an accepted channel.
        if (*c.said == '\0') {
            EXPECT_FALSE(refusal) << c.channel;
            continue;
        }
        ASSERT_TRUE(refusal) << c.channel;
        EXPECT_EQ(refusal->m_field, Field::channel);
        EXPECT_NE(refusal->m_strText.find("\"Input\" \"Channel\""), std::string::npos);
        EXPECT_NE(refusal->m_strText.find(c.said), std::string::npos) << refusal->m_strText;
    }
}

// PickChanges compares the pick with the board and channel last saved, returning a settings change
// for each difference.
TEST(BoardFileModel, SaveWritesOnlyTheSettingsThatChanged) {
    CBoardFileModel model = Yard(0, "0");
    EXPECT_TRUE(model.PickChanges(0, "0").empty());
    // The channel "0 " differs as text from the loaded "0", so both Board and Channel are listed.
    const std::vector<CIniChange> changes = model.PickChanges(2, "0 ");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].m_strKey, "Board");
    EXPECT_EQ(changes[0].m_strValue, "2");
    EXPECT_EQ(changes[1].m_strKey, "Channel");
    // PickSaved makes this pick the new base; after it board 2 is the input and cannot be removed.
    model.PickSaved(2, "0 ");
    EXPECT_TRUE(model.PickChanges(2, "0 ").empty());
    EXPECT_TRUE(model.RemoveRefusal(2)) << "the board saved is the tester's now";
}

// Recordings lists the files that the model's boards play, with their paths resolved.
TEST(BoardFileModel, TheRecordingsPlayedAreProtected) {
    CBoardFileModel model = Yard();
    EXPECT_TRUE(model.Recordings().empty());
    ASSERT_FALSE(model.Add({5, "simulated", {{"Recording", "site12.raw"}}}));
    const std::vector<CProtectedFile> files = model.Recordings();
    ASSERT_EQ(files.size(), 1u);
    // The relative name is resolved against the board file's folder, /yard.
    EXPECT_EQ(files[0].m_strPath, "/yard/site12.raw");
    EXPECT_NE(files[0].m_strWhat.find("/yard/site12.raw"), std::string::npos);
}

// An added board becomes the input only through UseAsInput, and the list of unsaved changes
// follows each step.
TEST(BoardFileModel, AnAddedBoardIsNotTheInputUntilMadeSo) {
    CBoardFileModel model = Yard(0, "0");
    EXPECT_EQ(model.UnsavedChanges("0"), "");
    ASSERT_FALSE(model.Add(Simulated(3, "5")));
    EXPECT_EQ(model.InputBoard(), 0) << "adding a board leaves the input alone";
    EXPECT_TRUE(model.PickChanges(model.InputBoard(), "0").empty());
    EXPECT_EQ(model.UnsavedChanges("0"), "board 3 added");

    ASSERT_FALSE(model.UseAsInput(3));
    EXPECT_EQ(model.InputBoard(), 3);
    const std::vector<CIniChange> changes = model.PickChanges(model.InputBoard(), "0");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].m_strKey, "Board");
    EXPECT_EQ(changes[0].m_strValue, "3");
    // The channel given to UnsavedChanges is compared with the loaded "0", so "1" adds the third
    // item.
    EXPECT_EQ(model.UnsavedChanges("1"),
              "board 3 added, the input becomes board 3, the input channel becomes 1");
    // The board made the input stays while it is the input.
    const auto kept = model.RemoveRefusal(3);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->m_field, Field::list);
    EXPECT_NE(kept->m_strText.find("Make another board the input"), std::string::npos);

    // Only a listed board can be made the input, and nothing changes when it is refused.
    const auto unlisted = model.UseAsInput(7);
    ASSERT_TRUE(unlisted);
    EXPECT_EQ(unlisted->m_field, Field::list);
    EXPECT_EQ(model.InputBoard(), 3);

    // Back to the loaded board: the input is no change any more, and board 3 can go again.
    ASSERT_FALSE(model.UseAsInput(0));
    EXPECT_EQ(model.UnsavedChanges("0"), "board 3 added");
    EXPECT_FALSE(model.RemoveRefusal(3));
    model.Remove(3);
    EXPECT_EQ(model.UnsavedChanges("0"), "");

    // Once saved, the board made the input is the tester's.
    ASSERT_FALSE(model.UseAsInput(2));
    // Saving the pick makes board 2 the loaded board, so nothing is left unsaved.
    model.PickSaved(model.InputBoard(), "0");
    EXPECT_EQ(model.LoadedBoard(), 2);
    EXPECT_EQ(model.UnsavedChanges("0"), "");
}

// UnsavedChanges names every pending edit and, when given the open form, a change not yet applied.
TEST(BoardFileModel, UnsavedChangesNameEveryEditAndAFormNotApplied) {
    CBoardFileModel model = Yard();
    std::vector<std::string> values;
    ASSERT_FALSE(model.BeginModify(1, values));
    // Leaving out Channels still matches, since the key is absent from the file as well.
    CNewBoard form{1, "simulated", {{"Signal", "unsteady"}, {"Recording", ""}, {"Seed", ""}}};
    EXPECT_FALSE(model.FormDiffers(form));
    EXPECT_EQ(model.UnsavedChanges("0", &form), "") << "the form as shown is no change";
    // Changing Seed, key 2, makes the form differ from board 1 as written.
    form.m_keys[2].second = "4";
    EXPECT_TRUE(model.FormDiffers(form));
    EXPECT_EQ(model.UnsavedChanges("0", &form), "board 1 changed");
    // LeaveModify ends the change without applying it.
    model.LeaveModify();
    EXPECT_FALSE(model.FormDiffers(form)) << "no board is being changed";

    ASSERT_FALSE(model.Add(Simulated(4, "1")));
    ASSERT_FALSE(model.Add(Simulated(5, "1")));
    ASSERT_FALSE(model.Add(Simulated(6, "1")));
    model.Remove(1);
    // Consecutive additions are joined into one item with "and" before the last number.
    EXPECT_EQ(model.UnsavedChanges("0"), "boards 4, 5 and 6 added, board 1 removed");
}

// CheckNextStep picks its advice from the kind, the library error, the system errno and the device
// file with its group; each case gives the start of the advice and words it must contain.
TEST(BoardFileModel, AFailedCheckEndsWithTheNextStepForItsCause) {
    struct Case {
        const char* name;
        const char* kind;
        const char* device;
        int error;
        int systemError;
        CDeviceFile file;
        const char* next;   // how the step starts
        const char* names;  // and what it names
    };
    // An empty device file; comediFile carries a path and its group.
    const CDeviceFile noFile;
    const CDeviceFile comediFile{"/dev/comedi0", "iocard"};
    const Case cases[] = {
        {"a card not plugged in", "soundcard", "hw:CARD=USB,DEV=0", kErrNoDevice, ENOENT, noFile,
         "Plug in the card", "pick another device"},
        {"a card pulled out", "soundcard", "hw:CARD=USB,DEV=0", kErrDeviceGone, ENODEV, noFile,
         "Plug the card in again", "pick another device"},
        {"a comedi node missing", "comedi", "/dev/comedi0", kErrNoDevice, ENOENT, noFile,
         "Load the board's comedi driver", "/dev/comedi0 appears"},
        {"a comedi node without a driver", "comedi", "/dev/comedi0", kErrNoDevice, ENODEV,
         comediFile, "/dev/comedi0 has no board attached", "comedi_config"},
        {"a comedi device refused", "comedi", "/dev/comedi0", kErrDeviceFailed, EACCES, comediFile,
         "Check the permissions of /dev/comedi0", "its group is \"iocard\""},
        {"a card refused",
         "soundcard",
         "hw:CARD=USB,DEV=0",
         kErrDeviceFailed,
         EPERM,
         {"/dev/snd/pcmC1D0c", "audio"},
         "Check the permissions of /dev/snd/pcmC1D0c",
         "usermod -aG audio"},
        {"a card refused whose group is not known",
         "soundcard",
         "yard",
         kErrDeviceFailed,
         EACCES,
         {"/dev/snd", ""},
         "Check the permissions of /dev/snd",
         "usually \"audio\""},
        {"a device only root may open",
         "comedi",
         "/dev/comedi0",
         kErrDeviceFailed,
         EACCES,
         {"/dev/comedi0", "root"},
         "Check the permissions of /dev/comedi0",
         "only root"},
        {"a device another program holds", "comedi", "/dev/comedi0", kErrDeviceBusy, EBUSY,
         comediFile, "Close the program that holds", "fuser -v /dev/comedi0"},
        {"a subdevice without analog input", "comedi", "/dev/comedi0", kErrNoAnalogInput, 0,
         comediFile, "Pick a subdevice", "another board"},
        {"a simulated board's fault", "simulated", "", kErrNoDevice, 0, noFile,
         "Pick another board", "."},
        {"a device failing otherwise", "soundcard", "yard", kErrDeviceFailed, EIO, noFile,
         "Pick another board", "."},
        {"a recording that cannot be read", "simulated", "", kErrRecording, 0, noFile,
         "Pick a recording", "Modify"},
    };
    for (const Case& c : cases) {
        const std::string next = CheckNextStep(c.kind, c.device, c.error, c.systemError, c.file);
        // rfind at position 0 tests that the advice starts with the expected words.
        EXPECT_EQ(next.rfind(c.next, 0), 0u) << c.name << ": " << next;
        EXPECT_NE(next.find(c.names), std::string::npos) << c.name << ": " << next;
    }
}

// BoardDeviceFile finds the file behind a device and its group's name.
TEST(BoardFileModel, TheDeviceFileOfAPermissionProblemIsNamedWithItsGroup) {
    testing::CTestDir dir;
    const std::filesystem::path device = dir.Path() / "comedi0";
    // A plain file created by the test stands at the device path, owned by the test's process.
    std::ofstream(device) << "";
    const group* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    const CDeviceFile file = BoardDeviceFile("comedi", device.string());
    EXPECT_EQ(file.m_strPath, device.string());
    // The expected group is the one named for the process's effective group id.
    EXPECT_EQ(file.m_strGroup, own->gr_name);
    // A name that tells no card, or a card this machine does not have, leaves the folder.
    EXPECT_EQ(BoardDeviceFile("soundcard", "yard").m_strPath, "/dev/snd");
    EXPECT_EQ(BoardDeviceFile("soundcard", "hw:CARD=NoSuchCard,DEV=0").m_strPath, "/dev/snd");
    // A simulated board has no device file, so the path is empty.
    EXPECT_EQ(BoardDeviceFile("simulated", "").m_strPath, "");
}

// A recording board's File is listed like a simulated board's Recording.
TEST(BoardFileModel, ARecordingBoardsFileIsProtectedToo) {
    CBoardFileModel model = Yard();
    ASSERT_FALSE(model.Add({6, "recording", {{"File", "site12.flac"}}}));
    const std::vector<CProtectedFile> files = model.Recordings();
    ASSERT_EQ(files.size(), 1u);
    // The name is resolved against the board file's folder, /yard.
    EXPECT_EQ(files[0].m_strPath, "/yard/site12.flac");
}

}  // namespace
}  // namespace zv
