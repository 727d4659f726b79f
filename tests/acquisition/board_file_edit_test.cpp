// New boards from the Input dialog: judged by the library's own parser with the refused key
// named, added to the board file keeping every line it had, and checked by opening them.
#include "acquisition/board_file_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "acquisition/board_library.h"
#include "board_fixture.h"

namespace zv {
namespace {

// The largest std::size_t value, used as the expected key index when the refusal concerns the
// board as a whole (its kind or its number) rather than one of its keys.
const std::size_t kBoardWide = static_cast<std::size_t>(-1);
// A head of comment, a [Library] section and a blank line put before the boards, so the edits
// below show that lines outside any board section come through unchanged.
const std::string kYardHead = "; the north yard's stand\n[Library]\nPortLog = ports.log\n\n";

// Each case is a new board that CheckNewBoard must refuse; the refusal gives the index of the
// offending key in the board's key list and names that key in quotes in its text.
TEST(CheckNewBoard, NamesTheKeyTheLibraryWouldRefuse) {
    struct Case {
        const char* name;
        // Board number, kind, then the key/value pairs in the order the form shows them.
        CNewBoard board;
        std::size_t key;      // index of the key refused
        const char* refused;  // the key named in the text
    };
    // The cases cover out-of-range numbers, a missing device, a path that is not a comedi device,
    // an unknown signal, a value spanning two lines, a trailing blank, an unknown kind and a board
    // number above 9.
    const Case cases[] = {
        {"simulated channels out of range",
         {3, "simulated", {{"Signal", "leak"}, {"Seed", "1"}, {"Channels", "99"}}},
         2,
         "\"Channels\""},
        {"sound-card channel out of range",
         {3, "soundcard", {{"Device", "hw:0"}, {"Channel", "300"}, {"Rate", ""}}},
         1,
         "\"Channel\""},
        {"sound-card rate too slow",
         {3, "soundcard", {{"Device", "hw:0"}, {"Channel", "0"}, {"Rate", "5"}}},
         2,
         "\"Rate\""},
        {"sound card without device",
         {3, "soundcard", {{"Device", ""}, {"Channel", "0"}}},
         0,
         "\"Device\""},
        {"comedi device that is no comedi device",
         {3, "comedi", {{"Device", "/dev/sda"}, {"Subdevice", ""}}},
         0,
         "\"Device\""},
        {"a signal the model does not know",
         {3, "simulated", {{"Signal", "loud"}}},
         0,
         "\"Signal\""},
        {"a value over two lines",
         {3, "simulated", {{"Signal", "quiet"}, {"Recording", "a\nb.raw"}}},
         1,
         "\"Recording\""},
        {"a seed with a blank after it", {3, "simulated", {{"Seed", "7 "}}}, 0, "\"Seed\""},
        {"a kind the library does not know", {3, "usb", {}}, kBoardWide, "\"Kind\""},
        {"board number beyond 9", {10, "simulated", {}}, kBoardWide, "0 to 9"},
    };
    // Every case is checked, even after one fails, because each assertion is tagged with the case
    // name.
    for (const Case& c : cases) {
        const auto problem = CheckNewBoard(c.board);
        ASSERT_TRUE(problem) << c.name;
        EXPECT_EQ(problem->m_nKey, c.key) << c.name;
        EXPECT_NE(problem->m_strText.find(c.refused), std::string::npos)
            << c.name << ": " << problem->m_strText;
        // A board of no file names no file and no line.
        EXPECT_EQ(problem->m_strText.find("line 0"), std::string::npos) << problem->m_strText;
    }
    // An empty Rate or Range passes here, while an empty Device was refused above, so an empty
    // value counts as the key left out, which a sound card's Device may not be.
    EXPECT_FALSE(
        CheckNewBoard({3,
                       "soundcard",
                       {{"Device", "hw:CARD=Device,DEV=0"}, {"Channel", "1"}, {"Rate", "96000"}}}));
    EXPECT_FALSE(CheckNewBoard({3, "comedi", {{"Device", "/dev/comedi0"}, {"Range", ""}}}));
}

// The existing board is written with a lower-case header and a lower-case key and carries a
// comment and fault-injection keys; none of these lines may change when boards are appended.
TEST(AddBoards, KeepsEveryLineAndAddsTheBoardsAtTheEnd) {
    const std::string path = "/cfg/boards.ini";
    const std::string before = kYardHead +
                               "[board0]\n"
                               "signal = leak\n"
                               "# fault injection, kept\n"
                               "OpenError = 0\n"
                               "ScanErrorFrom = 3\n";
    // The second argument says the file exists; the path is what the parser is given to resolve
    // and report against.
    const CBoardFileEdit edit =
        AddBoards(before, true,
                  {{2, "soundcard", {{"Device", "hw:CARD=Device,DEV=0"}, {"Rate", ""}}},
                   {5, "simulated", {{"Signal", "quiet"}, {"Seed", "9"}}}},
                  path);
    // An empty problem means the edit was accepted.
    ASSERT_EQ(edit.m_strProblem, "");
    // Each new board follows a blank line as a [BoardN] header, then Kind, then its keys in the
    // given order; the empty Rate is not written at all.
    EXPECT_EQ(edit.m_strText, before +
                                  "\n[Board2]\nKind = soundcard\nDevice = hw:CARD=Device,DEV=0\n"
                                  "\n[Board5]\nKind = simulated\nSignal = quiet\nSeed = 9\n");
    // Parsing the result with "/cfg" as the folder proves the written text is one the library
    // accepts.
    const CSimLibraryConfig config = CSimLibraryConfig::Parse(edit.m_strText, path, "/cfg");
    ASSERT_EQ(config.m_strProblem, "");
    EXPECT_EQ(config.m_boards[2].m_strKind, "soundcard");
    EXPECT_EQ(config.m_boards[5].m_nSeed, 9u);
    // The lower-case [board0] and its lower-case key still parse, so the kept lines stay
    // meaningful.
    EXPECT_EQ(config.m_boards[0].m_signal, SignalKind::leak);
}

// A refused addition reports why and hands back the text exactly as it was given.
TEST(AddBoards, RefusesWhatWouldSpoilTheFile) {
    const std::string path = "/cfg/boards.ini";
    struct Case {
        const char* name;
        const char* text;
        CNewBoard board;
        const char* said;
    };
    const Case cases[] = {
        {"a number taken in another case",
         "[BOARD2]\nSignal = quiet\n",
         {2, "simulated", {}},
         "board 2"},
        {"a file that cannot be used as it stands",
         "[Board1]\nColour = red\n",
         {2, "simulated", {}},
         "line 2"},
        {"a refused value", "", {2, "simulated", {{"Channels", "0"}}}, "\"Channels\""},
    };
    for (const Case& c : cases) {
        const CBoardFileEdit edit = AddBoards(c.text, true, {c.board}, path);
        EXPECT_NE(edit.m_strProblem.find(c.said), std::string::npos)
            << c.name << ": " << edit.m_strProblem;
        // Nothing is half-applied: the returned text is the input text.
        EXPECT_EQ(edit.m_strText, c.text) << c.name;
    }
}

// With no file yet, the written file starts with a plain simulated board 0, so the board 0 the
// library otherwise supplies is still there after the file takes over.
TEST(AddBoards, AFirstFileKeepsTheBuiltInBoardZero) {
    const std::string path = "/cfg/boards.ini";
    const CBoardFileEdit edit =
        AddBoards("", false, {{1, "comedi", {{"Device", "/dev/comedi0"}}}}, path);
    ASSERT_EQ(edit.m_strProblem, "");
    EXPECT_EQ(edit.m_strText,
              "[Board0]\nKind = simulated\n\n[Board1]\nKind = comedi\nDevice = /dev/comedi0\n");
    // Board 0 of the file may take the built-in board's place.
    EXPECT_EQ(AddBoards("", false, {{0, "simulated", {{"Signal", "leak"}}}}, path).m_strText,
              "[Board0]\nKind = simulated\nSignal = leak\n");
}

// The file holds a lower-case [board1] with a comment and lower-case key, then a comment line
// directly above [Board2]; each case lists the whole expected text.
TEST(EditBoards, RemovesAndChangesABoardKeepingEveryOtherLine) {
    const std::string path = "/cfg/boards.ini";
    // This snippet is extended with "OpenError = 17" and a blank line before board 2 starts.
    const std::string board1 = "[board1]\n# fails to open, for the check\npacing = off\n";
    const std::string board2 = "; the bench card\n[Board2]\nKind = soundcard\nDevice = hw:1\n";
    const std::string before = kYardHead + board1 + "OpenError = 17\n\n" + board2 + "Channel = 1\n";
    struct Case {
        const char* name;
        CBoardEdits edits;
        std::string after;
    };
    // Removing board 1 drops its header, comment, keys and the blank line after them, but keeps ";
    // the bench card" above [Board2]; removing board 2 keeps that line too and drops only [Board2]
    // and what follows it.
    const Case cases[] = {
        {"a board removed", {{1}, {}, {}}, kYardHead + board2 + "Channel = 1\n"},
        {"the last board removed",
         {{2}, {}, {}},
         kYardHead + board1 + "OpenError = 17\n\n; the bench card\n"},
        {"a removed number taken again",
         {{1}, {}, {{1, "comedi", {{"Device", "/dev/comedi0"}}}}},
         kYardHead + board2 + "Channel = 1\n\n[Board1]\nKind = comedi\nDevice = /dev/comedi0\n"},
        {"keys changed in place, one taken out, one added, the unknown ones kept",
         {{},
          {{2, "", {{"Device", "hw:CARD=Test,DEV=0"}, {"Channel", ""}, {"Rate", "48000"}}}},
          {}},
         kYardHead + board1 +
             "OpenError = 17\n\n; the bench card\n"
             "[Board2]\nKind = soundcard\nDevice = hw:CARD=Test,DEV=0\nRate = 48000\n"},
        {"a simulated board of another case changed",
         {{}, {{1, "", {{"Seed", "9"}}}}, {}},
         kYardHead + board1 + "OpenError = 17\nSeed = 9\n\n" + board2 + "Channel = 1\n"},
    };
    for (const Case& c : cases) {
        const CBoardFileEdit edit = EditBoards(before, true, c.edits, path);
        ASSERT_EQ(edit.m_strProblem, "") << c.name;
        EXPECT_EQ(edit.m_strText, c.after) << c.name;
        // Each edited text must also parse without a problem, not merely match the expected
        // string.
        EXPECT_EQ(CSimLibraryConfig::Parse(edit.m_strText, path, "/cfg").m_strProblem, "")
            << c.name;
    }
}

// Each case is an edit EditBoards must refuse with a message containing the given words, while
// returning the text unchanged.
TEST(EditBoards, RefusesToRemoveOrChangeWhatIsNotThereOrWouldNotParse) {
    const std::string path = "/cfg/boards.ini";
    const std::string text =
        "[Board0]\nSignal = leak\n[Board2]\nKind = comedi\nDevice = /dev/comedi0\n";
    struct Case {
        const char* name;
        std::string text;
        bool exists;
        CBoardEdits edits;
        const char* said;
    };
    // Without a file there is no board 0 to remove, even though the library has a built-in one;
    // the value spanning two lines would smuggle in a [Board5] header and is refused by key name.
    const Case cases[] = {
        {"a board removed meanwhile", text, true, {{1}, {}, {}}, "no board 1"},
        {"a board changed that is not there",
         text,
         true,
         {{}, {{5, "", {{"Seed", "2"}}}}, {}},
         "no board 5"},
        {"nothing to remove without a file", "", false, {{0}, {}, {}}, "no board 0"},
        {"a value the library refuses",
         text,
         true,
         {{}, {{2, "", {{"Subdevice", "x"}}}}, {}},
         "Subdevice"},
        {"a value over two lines",
         text,
         true,
         {{}, {{0, "", {{"Recording", "a.raw\n[Board5]"}}}}, {}},
         "\"Recording\""},
        {"a device taken out that the kind needs",
         text,
         true,
         {{}, {{2, "", {{"Device", ""}}}}, {}},
         "Device"},
    };
    for (const Case& c : cases) {
        const CBoardFileEdit edit = EditBoards(c.text, c.exists, c.edits, path);
        EXPECT_NE(edit.m_strProblem.find(c.said), std::string::npos)
            << c.name << ": " << edit.m_strProblem;
        // A refusal hands back the exact input text, so the caller can keep showing the file as it
        // is.
        EXPECT_EQ(edit.m_strText, c.text) << c.name;
    }
}

// One row per parsed board, with its source, device, channel count and the file line of its
// header.
TEST(BoardRows, SayWhatEachBoardIsAndHowManyChannelsItHas) {
    // Board0 has no Kind and reads as a simulated board; Board3 is given only a Type; Board4 names
    // a recording by a relative path.
    const CSimLibraryConfig config = CSimLibraryConfig::Parse(
        "[Board0]\nSignal = leak\nSeed = 7\nChannels = 4\n"
        "[Board1]\nKind = soundcard\nDevice = hw:1\n"
        "[Board2]\nKind = comedi\nDevice = /dev/comedi3\n"
        "[Board3]\nType = 0x5001\n"
        "[Board4]\nRecording = site12.raw\n",
        "/cfg/boards.ini", "/cfg");
    ASSERT_EQ(config.m_strProblem, "");
    const std::vector<CBoardRow> rows = BoardRows(config);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].m_strSource, "leak tank, seed 7");
    EXPECT_EQ(rows[0].m_nChannels, 4);
    EXPECT_EQ(rows[0].m_strWhere, "line 1");
    EXPECT_EQ(rows[1].m_strDevice, "hw:1");
    EXPECT_EQ(rows[1].m_nChannels, 1);
    // The expected channel counts are 4 as configured, 1 for the sound card, -1 for the comedi
    // board and 0 for the board given by Type.
    EXPECT_EQ(rows[2].m_nChannels, -1);
    EXPECT_EQ(rows[3].m_nChannels, 0);  // a serial board has no analog input
    // The relative recording name is joined to the folder "/cfg" passed to Parse.
    EXPECT_EQ(rows[4].m_strSource, "recording /cfg/site12.raw");
    // A board not read from any file reports "built in" instead of a line.
    EXPECT_EQ(BoardRows(CSimLibraryConfig::BuiltIn())[0].m_strWhere, "built in");
}

// The recording kind goes through every step the other kinds do: form keys, the check, AddBoards,
// parsing and the rows.
TEST(RecordingKind, IsOfferedCheckedListedAndWrittenLikeEveryKind) {
    const std::vector<CBoardFormKey>& keys = BoardFormKeys("recording");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_STREQ(keys[0].m_pszKey, "File");

    // An empty File is refused as key 0, the only key of this kind.
    const auto missing = CheckNewBoard({6, "recording", {{"File", ""}}});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->m_nKey, 0u);
    EXPECT_NE(missing->m_strText.find("\"File\""), std::string::npos) << missing->m_strText;
    // The file is judged when the board plays it, as a device is when it is opened.
    EXPECT_FALSE(CheckNewBoard({6, "recording", {{"File", "not-yet.wav"}}}));

    // The new [Board6] is appended after a blank line like every other kind.
    const CBoardFileEdit edit =
        AddBoards("[Board0]\nSignal = leak\n", true, {{6, "recording", {{"File", "site12.flac"}}}},
                  "/cfg/boards.ini");
    ASSERT_EQ(edit.m_strProblem, "");
    EXPECT_EQ(edit.m_strText,
              "[Board0]\nSignal = leak\n\n[Board6]\nKind = recording\nFile = site12.flac\n");
    const CSimLibraryConfig config =
        CSimLibraryConfig::Parse(edit.m_strText, "/cfg/boards.ini", "/cfg");
    ASSERT_EQ(config.m_strProblem, "");
    // The stored recording path is the file name joined to the folder passed to Parse.
    EXPECT_EQ(config.m_boards[6].m_strRecording, "/cfg/site12.flac");
    const std::vector<CBoardRow> rows = BoardRows(config);
    // Board 0 is the first row, so the recording board is the second.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].m_strKind, "recording");
    EXPECT_EQ(rows[1].m_strSource, "recording /cfg/site12.flac");
    EXPECT_EQ(rows[1].m_strDevice, "");
    EXPECT_EQ(rows[1].m_nChannels, 1);
}

// UseBoards swaps in another board set; the destructor puts the built-in set back so later tests
// do not inherit it.
class CheckBoardTest : public BoardFixture {
protected:
    ~CheckBoardTest() override { SimUseBoards(CSimLibraryConfig::BuiltIn()); }
};

TEST_F(CheckBoardTest, GivesTheLibrarysReasonForABoardThatCannotBeOpened) {
    // Board 1 is given an OpenError so opening it fails.
    UseBoards("[Board0]\nPacing = off\n[Board1]\nPacing = off\nOpenError = 17\n");
    const CSimLibraryConfig config = SimBoardConfiguration();
    std::string text;
    // CheckBoard returns the library's error code and fills the text with its message.
    EXPECT_EQ(CheckBoard(config.m_boards[0], 0, 0, 3, text), kNoErrors);
    EXPECT_EQ(CheckBoard(config.m_boards[1], 1, 0, 3, text), kErrNoDevice);
    char expected[kErrMsgLength];
    ASSERT_EQ(cbGetErrMsg(kErrNoDevice, expected), kNoErrors);
    // The text must equal what cbGetErrMsg gives for the same code.
    EXPECT_EQ(text, expected);
    // Channel 8 is refused on board 0 with kErrBadChannel.
    EXPECT_EQ(CheckBoard(config.m_boards[0], 0, 8, 3, text), kErrBadChannel);

    // A board the library does not hold yet is made for the check alone.
    const CSimLibraryConfig added = CSimLibraryConfig::Parse(
        "[Board2]\nKind = comedi\nDevice = /dev/comedi987\n[Board3]\nOpenError = 999\n",
        PathOf("new.ini").string(), m_dir.Path().string());
    // These boards are parsed only, never handed to the library, and are resolved against the
    // fixture's folder.
    ASSERT_EQ(added.m_strProblem, "");
    // The missing comedi node is reported as kErrNoDevice, and the text names the device path.
    EXPECT_EQ(CheckBoard(added.m_boards[2], 2, 0, 3, text), kErrNoDevice);
    EXPECT_NE(text.find("/dev/comedi987"), std::string::npos) << text;
    // An OpenError code without a message of its own comes back as the number with an "UL Error"
    // text.
    EXPECT_EQ(CheckBoard(added.m_boards[3], 3, 0, 3, text), 999);
    EXPECT_EQ(text, "UL Error 999");
    // The parsed set holds no board 4, so its entry gives kErrBadBoard.
    EXPECT_EQ(CheckBoard(added.m_boards[4], 4, 0, 3, text), kErrBadBoard);
    // The library's own boards are untouched by the check.
    std::uint16_t reading = 0;
    EXPECT_EQ(cbAIn(2, 0, 3, &reading), kErrBadBoard);
}

}  // namespace
}  // namespace zv
