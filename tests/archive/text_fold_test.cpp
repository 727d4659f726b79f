// The archive's case folding: a stored text and the lower-case form a user types fold alike,
// whatever script, width, composition or old code page the text came in.
#include "archive/text_fold.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(FoldCaseTest, ATextAndItsLowerCaseFoldAlike) {
    struct Case {
        const char* stored;
        const char* typed;
    };
    const Case cases[] = {
        {"ACME Fuel", "acme fuel"},
        {"\xCE\x86\xCE\x9D\xCE\x9D\xCE\x91", "\xCE\xAC\xCE\xBD\xCE\xBD\xCE\xB1"},  // ΆΝΝΑ, άννα
        {"\xC5\x9ETEFAN",
         "\xC5\x9F"
         "tefan"},                                // ŞTEFAN
        {"\xC4\xB0STANBUL", "istanbul"},          // İSTANBUL
        {"\xC4\xB0STANBUL", "i\xCC\x87stanbul"},  // its Unicode lower case, i with a dot above
        {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", "\xEF\xBD\x81\xEF\xBD\x82\xEF\xBD\x83"},  // ＡＢＣ
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // ΟΔΟΣ, οδος
        {"caf\xE9", "caf\xC3\xA9"},                                                // Windows-1252
        {"CAF\xC3\x89", "caf\xC3\xA9"},                                            // CAFÉ
        {"cafe\xCC\x81", "caf\xC3\xA9"},                                           // decomposed é
        {"STRASSE",
         "stra\xC3\x9F"
         "e"},                                                                     // straße
        {"\xD0\x9A\xD0\x98\xD0\x87\xD0\x92", "\xD0\xBA\xD0\xB8\xD1\x97\xD0\xB2"},  // КИЇВ, київ
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FoldCase(c.stored), FoldCase(c.typed)) << c.stored << " / " << c.typed;
    }
}

TEST(FoldCaseTest, DifferentTextsStayDifferent) {
    const char* pairs[][2] = {
        {"1 Harbour Road", "11 Harbour Road"},
        {"caf\xC3\xA9", "cafe"},
        {"\xC4\xB1", "i"},  // dotless ı is a letter of its own
        {"A\x81", "A"},     // an undefined Windows-1252 byte is no nothing
    };
    for (const auto& pair : pairs) {
        EXPECT_NE(FoldCase(pair[0]), FoldCase(pair[1])) << pair[0];
    }
    EXPECT_EQ(FoldCase(""), "");
    EXPECT_EQ(FoldCase("Main St 1"), "main st 1");
}

}  // namespace
}  // namespace zv
