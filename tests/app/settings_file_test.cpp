/*
 * Tests the settings-file layer under the dialog. ApplySettingChanges edits INI text line by line,
 * EncodeSettingValue must produce values the store reads back unchanged, and
 * CSettingsStore::WriteChanges writes to disk and then serves the new values. CheckSettingValues
 * takes one value per field in SettingFields order and reports the first bad one by index. The
 * table tests run each case on its own input, while the write tests share a temporary folder whose
 * subfolder does not exist at first.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/settings_fields.h"
#include "app/settings_store.h"
#include "support/test_files.h"

namespace zv {
namespace {

// Each case gives the text before, the changes and the exact text expected after, and the case
// name is printed on a mismatch.
TEST(ApplySettingChanges, KeepsEveryLineItDoesNotChange) {
    struct Case {
        const char* name;
        const char* before;
        std::vector<CSettingChange> changes;
        const char* after;
    };
    // The cases show these rules at work. Spaces around "=" vanish on rewrite, so "Leak = 1.5"
    // becomes "Leak=1.8". A new key goes before the blank line that ends its section. A missing
    // final newline is supplied before a blank line and the new section. Backslash continuation
    // lines go with the old value, CR LF endings are kept, and a repeated section is changed only
    // at its first occurrence.
    const Case cases[] = {
        {"a value rewritten in place, comments and unknown keys kept",
         "; tuned for the north yard\n[Test-Threshold]\nLeak = 1.5\nMine=keep\n# end\n",
         {{"Test-Threshold", "Leak", "1.8"}},
         "; tuned for the north yard\n[Test-Threshold]\nLeak=1.8\nMine=keep\n# end\n"},
        {"a missing key goes after the section's last entry",
         "[Test]\nPoints=12\n\n[Input]\nBoard=1\n",
         {{"Test", "Delay", "1000"}},
         "[Test]\nPoints=12\nDelay=1000\n\n[Input]\nBoard=1\n"},
        {"a missing section goes at the end",
         "[Test]\nPoints=12",
         {{"Test-Ref", "Points", "5"}},
         "[Test]\nPoints=12\n\n[Test-Ref]\nPoints=5\n"},
        {"an empty file", "", {{"Test", "Points", "5"}}, "[Test]\nPoints=5\n"},
        {"keys of the same name in other sections are left alone",
         "[Input-Graph]\nLow=1000\n[Test-Threshold]\nLow=5\n",
         {{"Test-Threshold", "Low", "6"}},
         "[Input-Graph]\nLow=1000\n[Test-Threshold]\nLow=6\n"},
        {"a key in a commented line is no key",
         "[Test]\n;Points=3\n",
         {{"Test", "Points", "4"}},
         "[Test]\n;Points=3\nPoints=4\n"},
        {"a continued old value goes entirely",
         "[Contractor]\nName=a\\\nb\nCity=x\n",
         {{"Contractor", "Name", "ACME"}},
         "[Contractor]\nName=ACME\nCity=x\n"},
        {"CR LF line ends stay",
         "[Test]\r\nPoints=1\r\n",
         {{"Test", "Delay", "9"}},
         "[Test]\r\nPoints=1\r\nDelay=9\r\n"},
        {"a section that appears twice: the key is set where it stands",
         "[Test]\nPoints=1\n[Input]\nBoard=0\n[Test]\nDelay=5\n",
         {{"Test", "Points", "2"}},
         "[Test]\nPoints=2\n[Input]\nBoard=0\n[Test]\nDelay=5\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplySettingChanges(c.before, c.changes), c.after) << c.name;
    }
}

// Whatever a text holds, the store reads back exactly that text.
TEST(EncodeSettingValue, TheStoreReadsBackEveryText) {
    // The texts hold characters an INI reader may treat specially: edge spaces, quotes, backslash,
    // ";" and "#", "=", a leading "@", commas, brackets, a tab, non-ASCII letters and the empty
    // string.
    const std::string texts[] = {
        "",
        "1.5",
        "Smith, Sons & Co.",
        "  leading",
        "trailing ",
        "a \"quote\"",
        "back\\slash",
        "semi;colon",
        "x=y",
        "#hash",
        "@at",
        "@@twice",
        "Ünïcödé Straße",
        "/tmp/a b.raw",
        "tab\there",
        "a,b,c",
        "'single'",
        "100%",
        "[section]",
        "-3",
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("Zevodu.conf");
    // Every value goes into one Contractor section as K0, K1 and so on. The whole INI text is
    // printed on failure so the encoding can be seen.
    std::string ini = "[Contractor]\n";
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        ini += "K" + std::to_string(i) + "=" + EncodeSettingValue(texts[i]) + "\n";
    }
    std::ofstream(path.toStdString()) << ini;
    const auto store = CSettingsStore::FromFile(path);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        // The fallback "absent" matches no text in the list, so a key the store cannot find fails
        // even for the empty text.
        EXPECT_EQ(store->GetProfileString("Contractor", "K" + std::to_string(i), "absent"),
                  texts[i])
            << ini;
    }
}

// The path sits in a subfolder that exists only once a write creates it or the test makes it.
class SettingsWriteTest : public ::testing::Test {
protected:
    QString Path() const { return m_dir.filePath("Tenvik/Zevodu.conf"); }
    QTemporaryDir m_dir;
};

// A store made before the file exists returns the fallbacks. After each write the same store
// returns the new values, including a second change to an existing key.
TEST_F(SettingsWriteTest, WritesAFileThatDoesNotExistYetAndReadsTheNewValues) {
    const auto store = CSettingsStore::FromFile(Path());
    EXPECT_EQ(store->GetProfileString("Test-Threshold", "Leak", "1.5"), "1.5");
    std::string error;
    ASSERT_TRUE(
        store->WriteChanges({{"Test-Threshold", "Leak", "1.8"}, {"Test", "Points", "7"}}, error))
        << error;
    EXPECT_EQ(store->GetProfileString("Test-Threshold", "Leak", "1.5"), "1.8");
    EXPECT_EQ(store->GetProfileInt("Test", "Points", 20), 7);
    ASSERT_TRUE(store->WriteChanges({{"Test-Threshold", "Leak", "12.25"}}, error)) << error;
    EXPECT_EQ(store->GetProfileString("Test-Threshold", "Leak", "1.5"), "12.25");
}

// For each case the path is cleared, a store is made, and then a FIFO, a folder or a 2 MiB file
// takes the path. The write must fail with an error that contains the path.
TEST_F(SettingsWriteTest, AFileThatCannotBeReadOrWrittenIsReportedAndLeftAsItWas) {
    ASSERT_EQ(::mkdir(m_dir.filePath("Tenvik").toUtf8().constData(), 0700), 0);
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const std::string path = Path().toStdString();
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a folder", [&] { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }},
        {"too large", [&] { testing::WriteFile(path, std::string(2 * 1024 * 1024, ';')); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(path);
        const auto store = CSettingsStore::FromFile(Path());
        c.prepare();
        std::string error;
        EXPECT_FALSE(store->WriteChanges({{"Test", "Points", "7"}}, error)) << c.name;
        EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
    }
    // A folder that refuses new files: the old file stays, no temporary file is left.
    std::filesystem::remove_all(path);
    testing::WriteFile(path, "[Test]\nPoints=3\n");
    const auto store = CSettingsStore::FromFile(Path());
    ::chmod(m_dir.filePath("Tenvik").toUtf8().constData(), 0500);
    std::string error;
    const bool written = store->WriteChanges({{"Test", "Points", "7"}}, error);
    ::chmod(m_dir.filePath("Tenvik").toUtf8().constData(), 0700);
    // Root bypasses the permission bits, so the checks run only for other users. The mode was
    // restored first in either case.
    if (::geteuid() != 0) {
        EXPECT_FALSE(written);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(testing::ReadFile(path), "[Test]\nPoints=3\n");
        // The folder must hold exactly one entry, the original file, so no temporary file was left
        // behind.
        EXPECT_EQ(std::distance(
                      std::filesystem::directory_iterator(m_dir.filePath("Tenvik").toStdString()),
                      std::filesystem::directory_iterator()),
                  1);
    }
}

// The default text of every field, taken in table order, must raise no problem.
TEST(CheckSettingValues, TheDefaultsPass) {
    std::vector<std::string> values;
    for (const CSettingField& field : SettingFields()) {
        values.push_back(field.m_pszDefault);
    }
    EXPECT_FALSE(CheckSettingValues(values).has_value());
}

// Each case starts from all the defaults, replaces one value and notes its index. The problem must
// carry that index and a message with the expected phrase and the quoted key. A comma is refused
// here, while the dialog test accepts 1,8 and stores 1.8.
TEST(CheckSettingValues, NamesTheFieldOfTheFirstValueThatCannotBeStored) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* mentions;
    };
    const Case cases[] = {
        {"Test", "Points", "abc", "not a whole number"},
        {"Test", "Points", "1.5", "not a whole number"},
        {"Test", "Points", "0", "\"Test\" \"Points\" is 0"},
        {"Test-Ref", "Points", "-1", "\"Test-Ref\" \"Points\" is -1"},
        {"Test-Threshold", "Leak", "1,8", "not a number"},
        {"Test-Threshold", "Leak", "nan", "not a number"},
        {"Test-Threshold", "Leak", "0", "\"Test-Threshold\" \"Leak\" is 0"},
        {"Test-12KHz", "Width", "0", "\"Test-12KHz\" \"Width\" is 0"},
        {"Input-Graph", "FPS", "yes", "not a whole number"},
        {"Contractor", "Name", "ACME\nCorp", "one line"},
    };
    const auto& fields = SettingFields();
    for (const Case& c : cases) {
        std::vector<std::string> values;
        std::size_t changed = fields.size();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const bool isIt = std::string(fields[i].m_pszSection) == c.section &&
                              std::string(fields[i].m_pszKey) == c.key;
            values.push_back(isIt ? c.value : fields[i].m_pszDefault);
            changed = isIt ? i : changed;
        }
        // Stops the case if its section and key match no field in the table, since the index would
        // then be meaningless.
        ASSERT_LT(changed, fields.size()) << c.section << " " << c.key;
        const auto problem = CheckSettingValues(values);
        ASSERT_TRUE(problem.has_value()) << c.key << "=" << c.value;
        EXPECT_EQ(problem->m_nField, changed) << c.key << "=" << c.value;
        EXPECT_NE(problem->m_strText.find(c.mentions), std::string::npos) << problem->m_strText;
        EXPECT_NE(problem->m_strText.find(std::string("\"") + c.key + "\""), std::string::npos)
            << problem->m_strText;
    }
}

}  // namespace
}  // namespace zv
