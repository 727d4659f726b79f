// Text recordings: what is a reading, what is refused (with its line), and the endless loop.
#include "analysis/recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv {
namespace {

// Each case gives a text and the exact readings it must yield. Any blank (space, tab, CR, LF,
// vertical tab, form feed) separates tokens, and leading zeros leave a value unchanged.
TEST(RecordingTextTest, ReadsReadingsSeparatedByAnyWhiteSpace) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::uint16_t> readings;
    };
    const Case cases[] = {
        {"one per line", "2000\n2100\n2200\n", {2000, 2100, 2200}},
        {"mixed blanks", " 1\t2\r\n3\v4\f5  ", {1, 2, 3, 4, 5}},
        {"range ends", "0 65535", {0, 65535}},
        {"leading zeros", "0000065535 007", {65535, 7}},
        {"no final newline", "12", {12}},
    };
    for (const Case& c : cases) {
        // The file name is passed so that a refusal can name it; every case here is accepted, so
        // only the returned readings are compared.
        EXPECT_EQ(ParseRecordingText(c.text, "r.raw"), c.readings) << c.name;
    }
}

TEST(RecordingTextTest, ATokenThatIsNoReadingIsRefusedWithItsLine) {
    struct Case {
        const char* name;
        std::string text;
        long line;
    };
    const Case cases[] = {
        {"word", "2000\n2001\nx\n2002", 3},
        {"above 16 bits", "65536", 1},
        {"negative", "1\n-1", 2},
        {"plus sign", "+5", 1},
        {"decimal", "\n\n20.5", 3},
        {"digits then text", "12ab", 1},
        {"zero byte", std::string("1\n2\0", 4), 2},
        {"huge number", "1\n" + std::string(1000, '9'), 2},
    };
    for (const Case& c : cases) {
        // A case that parses without throwing is reported as accepted; otherwise the exception
        // must say bad reading, give the line and mention the file name in its text.
        try {
            ParseRecordingText(c.text, "r.raw");
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const CRecordingException& e) {
            EXPECT_EQ(e.m_problem, CRecordingException::badReading) << c.name;
            EXPECT_EQ(e.m_nLine, c.line) << c.name;
            EXPECT_NE(e.ErrorText().find("r.raw"), std::string::npos) << c.name;
        }
    }
}

TEST(RecordingTextTest, NoReadingAtAllIsRefused) {
    // Empty text and text of blanks only hold no token, so each must be refused as having no
    // reading instead of yielding an empty list.
    for (const std::string text : {"", " \n\t\n", "\n"}) {
        try {
            ParseRecordingText(text, "empty.raw");
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const CRecordingException& e) {
            EXPECT_EQ(e.m_problem, CRecordingException::noReading);
            EXPECT_NE(e.ErrorText().find("empty.raw"), std::string::npos);
        }
    }
    // The constructor refuses an empty reading list on its own, apart from the parser.
    EXPECT_THROW(CRecording({}, "none.raw"), CRecordingException);
}

TEST(RecordingTextTest, AMillionDigitTokenIsRefusedAtOnce) {
    // Reading once per token keeps this linear; a re-parse per reading used to hang here.
    const std::string text = "2048\n" + std::string(1'000'000, '7') + "\n";
    // The huge token follows a valid reading and must be refused like any other bad token.
    EXPECT_THROW(ParseRecordingText(text, "long.raw"), CRecordingException);
}

TEST(RecordingTest, PlaysInAnEndlessLoopAndRewinds) {
    CRecording recording({1, 2, 3}, "r.raw");
    std::vector<std::uint16_t> played;
    // Seven reads over three readings pass the end twice, giving 1 2 3 1 2 3 1; Rewind then
    // restarts at the first reading.
    for (int i = 0; i < 7; ++i) {
        played.push_back(recording.Next());
    }
    EXPECT_EQ(played, (std::vector<std::uint16_t>{1, 2, 3, 1, 2, 3, 1}));
    recording.Rewind();
    EXPECT_EQ(recording.Next(), 1);
}

TEST(RecordingTest, ScansGoOnWhereTheLastOneStoppedAndWrapLikeSingleReadings) {
    CRecording recording({1, 2, 3}, "r.raw");
    CWordArray readings{9, 9, 9, 9, 9, 9};
    // ScanBlock replaces the array's whole content with count readings taken from the current
    // position, so the six 9s are gone.
    recording.ScanBlock(readings, 2, 8);
    EXPECT_EQ(readings, (CWordArray{1, 2}));
    // After two readings the position is at 3, so seven readings run 3 1 2 3 1 2 3 and leave the
    // next reading at 1.
    recording.ScanBlock(readings, 7, 8);
    EXPECT_EQ(readings, (CWordArray{3, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(recording.Next(), 1);
    recording.ScanBlock(readings, 0, 8);
    EXPECT_TRUE(readings.empty());
    readings = {9};
    // A negative count throws, still empties the array and does not move the position, so Next
    // gives 2, the reading after the 1 read above.
    EXPECT_THROW(recording.ScanBlock(readings, -1, 8), CInvalidArgException);
    EXPECT_TRUE(readings.empty());
    EXPECT_EQ(recording.Next(), 2);
}

}  // namespace
}  // namespace zv
