/*
 * Tests the CSV manifest reader. ParseManifest accepts columns in any order, RFC 4180 quoting,
 * CRLF and blank lines, and it joins relative paths to the given folder. It refuses bad input with
 * a CManifestError that carries a line, a column and a message beginning "line N". The condition
 * columns are kept as written, EscapedField makes a field printable on one line, and LoadManifest
 * reads a file and resolves paths against its folder.
 */
#include "evaluation/manifest.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_files.h"

namespace zv {
namespace {

TEST(Manifest, ReadsCasesWithQuotingAndAnyColumnOrder) {
    const std::string text =
        "label,truth,test,reference,leak_size\r\n"
        "\"tank 1, north\",tight,t1.raw,r1.raw,\r\n"
        "\r\n"
        "\"say \"\"two\"\"\nover two lines\",leak,/data/t2.raw,sub/../r2.raw,0.5\n"
        "plain,leak,t3.raw,r3.raw,1";
    const std::vector<CManifestCase> cases = ParseManifest(text, "/sets/a");
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_EQ(cases[0].m_nLine, 2);
    EXPECT_EQ(cases[0].m_strLabel, "tank 1, north");
    EXPECT_FALSE(cases[0].m_bLeak);
    // The relative path is joined to "/sets/a".
    EXPECT_EQ(cases[0].m_strReference, "/sets/a/r1.raw");
    EXPECT_EQ(cases[0].m_strTest, "/sets/a/t1.raw");
    EXPECT_EQ(cases[1].m_nLine, 4);
    EXPECT_EQ(cases[1].m_strLabel, "say \"two\"\nover two lines");
    EXPECT_TRUE(cases[1].m_bLeak);
    // An absolute path is kept as written.
    EXPECT_EQ(cases[1].m_strTest, "/data/t2.raw");
    // "sub/../r2.raw" is normalized, so the path holds no "..".
    EXPECT_EQ(cases[1].m_strReference, "/sets/a/r2.raw");
    EXPECT_EQ(cases[1].m_strLeakSize, "0.5");
    EXPECT_EQ(cases[2].m_nLine, 6);
}

TEST(Manifest, RefusesWithLineAndColumn) {
    using namespace std::string_literals;  // texts holding a NUL keep their length
    struct Case {
        const char* name;
        std::string text;
        long line;
        int column;
        const char* mentions;
    };
    const Case cases[] = {
        {"empty", "", 1, 0, "empty"},
        {"no truth column", "reference,test\na,b\n", 1, 0, "\"truth\""},
        {"unknown column", "reference,test,truth,size\n", 1, 4, "unknown column \"size\""},
        {"column twice", "reference,test,truth,test\n", 1, 4, "named twice"},
        {"bad truth", "reference,test,truth\na,b,tight\nc,d,Leak\n", 3, 3, "\"Leak\""},
        {"empty path", "reference,test,truth\n,b,tight\n", 2, 1, "reference path is empty"},
        {"short record", "reference,test,truth\na,b\n", 2, 0, "2 fields"},
        {"open quote", "reference,test,truth\n\"a,b,tight\n", 2, 1, "not closed"},
        {"stray quote", "reference,test,truth\na\"x,b,tight\n", 2, 1, "quote inside"},
        {"text after quote", "reference,test,truth\na,\"b\"x,tight\n", 2, 2, "closing quote"},
        // A path cut at a NUL would name another file.
        {"NUL in a path", "reference,test,truth\na,b\0.raw,tight\n"s, 2, 2, "NUL"},
        {"NUL in a quoted label",
         "reference,test,truth,label\na,b,tight,x\n\"c\",d,leak,\"x\0y\"\n"s, 3, 4, "NUL"},
        {"gain not a number", "reference,test,truth,gain\na,b,tight,1\nc,d,leak,high\n", 3, 4,
         "\"high\""},
        {"gain zero", "reference,test,truth,gain\na,b,tight,0\n", 2, 4, "above 0"},
        {"bad truth with a line break", "reference,test,truth\na,b,\"ti\nght\"\n", 2, 3,
         "\"ti\\nght\""},
    };
    for (const Case& c : cases) {
        try {
            ParseManifest(c.text, "/x");
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const CManifestError& e) {
            EXPECT_EQ(e.m_nLine, c.line) << c.name;
            EXPECT_EQ(e.m_nColumn, c.column) << c.name;
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos)
                << c.name << ": " << e.what();
            // Every message begins with "line" and the line number.
            EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line), 0), 0u)
                << c.name << ": " << e.what();
        }
    }
}

TEST(Manifest, KeepsTheConditionsOfEachCase) {
    // The "1e0" gain is kept as written, and empty conditions stay empty.
    const std::vector<CManifestCase> cases = ParseManifest(
        "reference,test,truth,gain,noise,clipping,disturbance\n"
        "a,b,tight,0.35,2.5,none,traffic in test\n"
        "c,d,leak,1e0,,half-wave,none\n"
        "e,f,leak,,,,\n",
        "/x");
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_EQ(cases[0].m_strGain, "0.35");
    EXPECT_EQ(cases[0].m_strNoise, "2.5");
    // Any disturbance other than "none" or empty counts as disturbed.
    EXPECT_TRUE(cases[0].Disturbed());
    EXPECT_FALSE(cases[0].Clipped());
    EXPECT_EQ(cases[1].m_strGain, "1e0");
    EXPECT_FALSE(cases[1].Disturbed());
    // A written clipping kind counts as clipped, while "none" and empty do not.
    EXPECT_TRUE(cases[1].Clipped());
    EXPECT_FALSE(cases[2].Disturbed());
    EXPECT_FALSE(cases[2].Clipped());
}

// Each escape keeps a printed field on its line and in its column, and can be undone.
TEST(Manifest, EscapesWhatWouldSplitAPrintedLine) {
    // Tab, newline, carriage return and backslash get letter escapes, other control bytes get \x
    // with two uppercase hex digits, and UTF-8 text stays as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"tank 7", "tank 7"},
        {"a\tb", "a\\tb"},
        {"two\nlines\r\n", "two\\nlines\\r\\n"},
        {"back\\slash", "back\\\\slash"},
        {"bell\x07 del\x7f", "bell\\x07 del\\x7F"},
        {"größe", "größe"},
    };
    for (const auto& [raw, printed] : cases) {
        EXPECT_EQ(EscapedField(raw), printed) << raw;
    }
}

TEST(Manifest, LoadsRelativeToItsFolderAndRefusesWhatIsNoFile) {
    testing::CTestDir dir;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream(dir / "set.csv") << "reference,test,truth\nr.raw,t.raw,leak\n";
    const auto cases = LoadManifest((dir / "set.csv").string());
    ASSERT_EQ(cases.size(), 1u);
    EXPECT_EQ(cases[0].m_strReference, (dir / "r.raw").string());
    for (const std::string& path :
         {(dir / "missing.csv").string(), dir.Path().string(), std::string("/dev/zero")}) {
        EXPECT_THROW(LoadManifest(path), CManifestError) << path;
    }
}

}  // namespace
}  // namespace zv
