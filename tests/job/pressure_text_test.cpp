/*
 * Tests ParsePressure and QuotedPressureText. ParsePressure reads one number with either '.' or
 * ',' as the decimal mark, optionally followed by a psi unit in any letter case, and returns
 * nullopt for any other text. QuotedPressureText shortens long text for quoting without splitting
 * a two-byte character. A separate test checks that the process's numeric locale does not change
 * what is parsed.
 */
#include "job/pressure_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

namespace zv {
namespace {

TEST(PressureText, ReadsNumbersWithEitherMarkAndAnOptionalUnit) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"4.2", 4.2},
        {"4,2", 4.2},
        {"12 psi", 12.0},
        {"12psi", 12.0},
        {"12 PSI", 12.0},
        {"12 Psi", 12.0},
        {" 0.75 ", 0.75},
        {"\t2000\t psi ", 2000.0},
        {"0", 0.0},
        {"-1,5", -1.5},
        {"+3", 3.0},
        {".5", 0.5},
        {",5", 0.5},
        {"5.", 5.0},
        {"1.23456789012345678", 1.23456789012345678},
        // Values as the page writes them back ("%.15g") read again.
        {"1e-05", 1e-05},
        {"1.5E+20 psi", 1.5e20},
        {"1,234", 1.234},  // one comma is the decimal mark, never a thousands separator
        // Refused.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"psi", std::nullopt},
        {"psi 12", std::nullopt},
        {"4,2x", std::nullopt},
        {"4..2", std::nullopt},
        {"4,,2", std::nullopt},
        {"4.2.1", std::nullopt},
        {"1,234.5", std::nullopt},
        {"1.234,5", std::nullopt},
        {"1 234", std::nullopt},
        {"12 psi psi", std::nullopt},
        {"12 ps", std::nullopt},
        {"12 kPa", std::nullopt},
        {"- 3", std::nullopt},
        {"--3", std::nullopt},
        {".", std::nullopt},
        {",", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},  // beyond a double
        {"١٢", std::nullopt},     // digits of another script
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing optional<double> values is exact, so "4,2" must yield the very same double as
        // the literal 4.2.
        EXPECT_EQ(ParsePressure(c.text), c.value);
    }
}

// The operator's locale never changes which mark is taken or what the number is.
TEST(PressureText, IgnoresTheProcessLocale) {
    // The name is copied because the pointer setlocale returns may be overwritten by the next
    // call.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        // Skips rather than fails where no comma-decimal locale is installed.
        GTEST_SKIP() << "no comma-decimal locale installed";
    }
    EXPECT_EQ(ParsePressure("4.2"), 4.2);
    EXPECT_EQ(ParsePressure("4,2"), 4.2);
    EXPECT_EQ(ParsePressure("1,234.5"), std::nullopt);
    // EXPECT does not return early, so the locale is restored even after a failed check.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(PressureText, QuotesALongTextCut) {
    EXPECT_EQ(QuotedPressureText("4,2x"), "4,2x");
    EXPECT_EQ(QuotedPressureText(std::string(40, '7')), std::string(40, '7'));
    // Text longer than 40 bytes is cut to 40 and "..." is added; text of exactly 40 bytes is kept
    // whole.
    EXPECT_EQ(QuotedPressureText(std::string(5000, '7')), std::string(40, '7') + "...");
    // Two-byte characters are never cut in half.
    std::string wide;
    for (int i = 0; i < 30; ++i) {
        wide += "\xC3\xA9";
    }
    // Thirty two-byte characters make 60 bytes, and the first 40 bytes are 20 whole characters.
    EXPECT_EQ(QuotedPressureText(wide), wide.substr(0, 40) + "...");
    // With a leading "x", a 40-byte cut would split a character, so the cut falls at 39 bytes: "x"
    // plus 38 bytes.
    EXPECT_EQ(QuotedPressureText("x" + wide), "x" + wide.substr(0, 38) + "...");
}

}  // namespace
}  // namespace zv
