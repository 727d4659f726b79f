// Job texts read once into well-formed UTF-8: UTF-8 kept, Windows-1252 decoded, and what no
// database can hold replaced and said.
#include "base/job_text.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(JobTextTest, DecodesOnceAndReplacesWhatCannotBeKept) {
    // Holds U+FFFD as UTF-8, the form the "own U+FFFD" case expects to pass through unflagged.
    const std::string fffd(kReplacementChar);
    struct Case {
        const char* name;
        std::string raw;
        std::string utf8;
        bool replaced;
    };
    // Text that is not valid UTF-8 throughout is read as Windows-1252, so overlong forms,
    // surrogates and cut sequences each turn into several ordinary characters. Only a NUL or an
    // undefined byte is replaced and flagged.
    const Case cases[] = {
        {"ASCII", "Main St 1", "Main St 1", false},
        {"UTF-8 stays", "caf\xC3\xA9 \xCE\x86\xCE\x9D", "caf\xC3\xA9 \xCE\x86\xCE\x9D", false},
        {"Windows-1252", "caf\xE9", "caf\xC3\xA9", false},
        {"Windows-1252 high row", "\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D",
         false},
        {"undefined Windows-1252 byte",
         "a\x81"
         "b\xE9",
         "a" + fffd + "b\xC3\xA9", true},
        {"NUL", std::string("Ann\0a", 5), "Ann" + fffd + "a", true},
        {"NUL in Windows-1252", std::string("\xE9\0", 2), "\xC3\xA9" + fffd, true},
        {"the text's own U+FFFD", "x" + fffd, "x" + fffd, false},
        {"overlong form is no UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF", false},
        {"surrogate is no UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", false},
        {"cut sequence is no UTF-8", "ab\xC3", "ab\xC3\x83", false},
        {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", false},
        {"empty", "", "", false},
    };
    for (const Case& c : cases) {
        // The flag starts at the opposite of the expected value, so the check fails if JobTextUtf8
        // never writes it.
        bool replaced = !c.replaced;
        EXPECT_EQ(JobTextUtf8(c.raw, &replaced), c.utf8) << c.name;
        EXPECT_EQ(replaced, c.replaced) << c.name;
        // Decoding what was decoded changes nothing.
        EXPECT_EQ(JobTextUtf8(c.utf8), c.utf8) << c.name;
    }
}

}  // namespace
}  // namespace zv
