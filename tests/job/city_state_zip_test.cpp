/*
 * Tests for splitting an address's last line into city, state and zip, for composing that line
 * again, and for naming a tank's companion files. ParseCityStateZip works from the right end of
 * the line. FormatCityStateZip is checked to round-trip ordinary triples. CompanionName and
 * CompanionPath are checked to swap a file's extension for a suffix and a one-based tank number.
 */
#include "job/city_state_zip.h"

#include <gtest/gtest.h>

#include <string>

#include "job/companion_name.h"

namespace zv {
namespace {

// Each output starts as "x", so every case proves all three outputs are overwritten, even to
// empty. The examples show the rules. Leading spaces stay in the city. A trailing hyphen ("12-")
// is not a zip. A zip may start with "-". With no state, the word before the zip becomes the
// state, as with "Austin".
TEST(CityStateZip, ParsesFromTheRight) {
    const struct {
        const char* line;
        const char* city;
        const char* state;
        const char* zip;
    } cases[] = {
        {"Springfield, IL 62701", "Springfield", "IL", "62701"},
        {"San Antonio TX 78201-1234", "San Antonio", "TX", "78201-1234"},
        {"Dallas TX ", "Dallas", "TX", ""},
        {"Austin  78701", "", "Austin", "78701"},  // an empty state does not survive
        {"Boise,,, ID 83702  \t", "Boise", "ID", "83702"},
        {"  Leading TX 75001", "  Leading", "TX", "75001"},
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"12345", "", "", "12345"},
        {"Town ST -1234", "Town", "ST", "-1234"},
        {"Town ST 12-", "Town ST", "12-", ""},
        {"Town, ST AB12", "Town, ST", "AB", "12"},  // the zip is the digit run only
    };
    for (const auto& c : cases) {
        // The outputs are pre-filled with "x" rather than left empty.
        std::string city = "x";
        std::string state = "x";
        std::string zip = "x";
        ParseCityStateZip(c.line, city, state, zip);
        EXPECT_EQ(city, c.city) << '"' << c.line << '"';
        EXPECT_EQ(state, c.state) << '"' << c.line << '"';
        EXPECT_EQ(zip, c.zip) << '"' << c.line << '"';
    }
}

TEST(CityStateZip, OrdinaryTriplesSurviveFormatAndParse) {
    const struct {
        const char* city;
        const char* state;
        const char* zip;
    } cases[] = {
        {"Springfield", "IL", "62701"},
        {"San Antonio", "TX", "78201-1234"},
        {"", "", ""},
        {"Fort Worth", "TX", ""},
    };
    for (const auto& c : cases) {
        const std::string line = FormatCityStateZip(c.city, c.state, c.zip);
        std::string city, state, zip;
        ParseCityStateZip(line, city, state, zip);
        EXPECT_EQ(city, c.city);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(zip, c.zip);
    }
    // An empty state leaves two spaces between city and zip. By the "Austin" case above, that line
    // parses back with the city as the state, so such triples stay out of the round-trip list.
    EXPECT_EQ(FormatCityStateZip("A", "", "1"), "A  1");
}

// The last extension is replaced by the suffix and index + 1. A name without an extension gets
// one. A dot in a folder name ("/my.jobs") is not treated as an extension, and in "a.b.usr" only
// ".usr" is replaced.
TEST(CompanionName, ReplacesTheExtensionWithSuffixAndTankNumber) {
    const struct {
        const char* path;
        const char* suffix;
        int index;
        const char* name;
        const char* fullPath;
    } cases[] = {
        {"/jobs/Smith.usr", "cf", 0, "Smith.cf1", "/jobs/Smith.cf1"},
        {"/jobs/Smith.usr", "pr", 3, "Smith.pr4", "/jobs/Smith.pr4"},
        {"/jobs/Smith.txt", "ul", 1, "Smith.ul2", "/jobs/Smith.ul2"},
        {"/jobs/Smith", "dl", 2, "Smith.dl3", "/jobs/Smith.dl3"},
        {"Smith.usr", "cf", 0, "Smith.cf1", "Smith.cf1"},
        {"/my.jobs/Smith", "cf", 0, "Smith.cf1", "/my.jobs/Smith.cf1"},
        {"/jobs/a.b.usr", "ul", 0, "a.b.ul1", "/jobs/a.b.ul1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompanionName(c.path, c.suffix, c.index), c.name) << c.path;
        EXPECT_EQ(CompanionPath(c.path, c.suffix, c.index), c.fullPath) << c.path;
    }
}

}  // namespace
}  // namespace zv
