#include "base/c_locale.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"

namespace zv {
namespace {

// Runs a test body with the process locale set to a comma-decimal one, as a German desktop
// would have it.
class CommaDecimalLocale : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
            FAIL() << "the de_DE.UTF-8 locale is missing; scripts/install-deps generates it";
        }
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        ASSERT_STREQ(probe, "1,5") << "the locale does not use a decimal comma";
    }
    void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }

private:
    std::string m_saved;
};

// The widget and page tests run with LC_ALL=de_DE.UTF-8 from their environment; without the
// locale they would run in the C locale and prove nothing, so its absence fails here.
TEST(TestLocale, TheCommaDecimalLocaleOfTheTestsIsInstalled) {
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t{});
    ASSERT_NE(german, locale_t{})
        << "the de_DE.UTF-8 locale is missing; scripts/install-deps generates it";
    freelocale(german);
}

TEST_F(CommaDecimalLocale, FormatsAndParsesWithADecimalPoint) {
    EXPECT_EQ(FormatC("%lf|%.4lf|%.15g", 1.5, -2.25, 0.1), "1.500000|-2.2500|0.1");
    EXPECT_EQ(StrToDC("  1.5xyz"), 1.5);
    EXPECT_EQ(StrToDC("1,5"), 1.0);
    EXPECT_EQ(TextSettingToDouble("2.75"), 2.75);
}

TEST_F(CommaDecimalLocale, SpectrumFileUsesADecimalPoint) {
    const auto path = std::filesystem::temp_directory_path() / "zv_locale_test.ult";
    std::filesystem::remove(path);
    CVerizoTest engine;
    engine.SetShape(2, 2);
    engine.SetBands(1, 1, 1, 1);
    engine.SetConversion(0, 2, 0.0, 1.0);
    engine.SetSpectrumPath(path.string());
    double out[2] = {};
    engine.Analyze(CWordArray{3, 0, 1, 0}, 0, out);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);
    EXPECT_NE(text.str().find("0\t1.500000\t0.000000\n"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find(','), std::string::npos);
}

TEST(FormatC, GrowsBeyondItsSmallBuffer) {
    const std::string big(1000, 'x');
    EXPECT_EQ(FormatC("[%s]", big.c_str()), "[" + big + "]");
}

}  // namespace
}  // namespace zv
