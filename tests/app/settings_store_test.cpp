/*
 * Checks CSettingsStore against INI text written into a scratch folder. Most cases write the text
 * to one file, load a store from it with FromFile, and compare what GetProfileInt and
 * GetProfileString return, with the caller's default standing in for an absent or unusable value.
 * Other cases cover files that cannot be read, which give the defaults, a LoadError naming the
 * path and a refused WriteChanges. The rest cover changes that read back at once from the same
 * store, the application name, the settings location and the C locale restore.
 */
#include "app/settings_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/app_locale.h"

namespace zv {
namespace {

// Each test gets its own QTemporaryDir, so files left by one test never reach the next.
class SettingsStoreTest : public ::testing::Test {
protected:
    // Overwrites Zevodu.conf in the scratch folder with the given text and loads a store from it.
    // The unnamed ofstream is flushed and closed at the end of its full expression, before
    // FromFile reads the file. A second call in the same test replaces the earlier text.
    std::unique_ptr<CSettingsStore> Store(const std::string& ini) {
        const QString path = m_dir.filePath("Zevodu.conf");
        std::ofstream(path.toStdString()) << ini;
        return CSettingsStore::FromFile(path);
    }
    QTemporaryDir m_dir;
};

TEST_F(SettingsStoreTest, AbsentValuesGiveTheDefaults) {
    // The file exists but holds no section or key, so each call returns the default passed to it.
    const auto store = Store("");
    EXPECT_EQ(store->GetProfileInt("Test", "Points", 20), 20);
    EXPECT_EQ(store->GetProfileString("Contractor", "Name", ""), "");
    EXPECT_EQ(store->GetProfileString("Test-Threshold", "Leak", "1.5"), "1.5");
}

TEST_F(SettingsStoreTest, ReadsSectionsAndKeysAsWritten) {
    const auto store = Store(
        "[Test]\nPoints=12\n"
        "[Input-Graph]\nLow=1000\nHigh=3000\n"
        "[Test-Threshold]\nLow=2.5\nHigh=350\n"
        "[Settings]\nShowSaveSamples=7\nDebug-Reference=/tmp/x y.raw\n"
        "[Contractor]\nName=\"Smith, Sons & Co.\"\nCity=Springfield, East\n");
    EXPECT_EQ(store->GetProfileInt("Test", "Points", 20), 12);
    EXPECT_EQ(store->GetProfileInt("Input-Graph", "Low", 1792), 1000);
    EXPECT_EQ(store->GetProfileString("Test-Threshold", "Low", "5"), "2.5");
    EXPECT_EQ(store->GetProfileInt("Settings", "ShowSaveSamples", 0), 7);
    EXPECT_EQ(store->GetProfileString("Settings", "Debug-Reference", ""), "/tmp/x y.raw");
    // The surrounding quotes are not part of the value returned.
    EXPECT_EQ(store->GetProfileString("Contractor", "Name", ""), "Smith, Sons & Co.");
    // An unquoted comma is read as a list by the store; the text comes back as typed.
    EXPECT_EQ(store->GetProfileString("Contractor", "City", ""), "Springfield, East");
}

TEST_F(SettingsStoreTest, AnIntegerSettingOfTheWrongKindFallsBackToItsDefault) {
    struct Case {
        const char* stored;
        int expected;
    };
    // Blanks around the digits are allowed; trailing text, a fraction, an empty value or a number
    // beyond int all give the default 20. 2147483647 is the largest int and still reads as itself.
    const Case cases[] = {
        {"  42 ", 42}, {"-7", -7}, {"abc", 20},         {"12abc", 20},
        {"1.5", 20},   {"", 20},   {"99999999999", 20}, {"2147483647", 2147483647}};
    for (const Case& c : cases) {
        const auto store = Store(std::string("[Test]\nPoints=") + c.stored + "\n");
        EXPECT_EQ(store->GetProfileInt("Test", "Points", 20), c.expected) << c.stored;
    }
}

TEST_F(SettingsStoreTest, AMissingFileIsTheDefaultsWithoutAWord) {
    // The parent folder does not exist either; a missing file is not an error, so LoadError stays
    // empty.
    const auto store = CSettingsStore::FromFile(m_dir.filePath("absent/Zevodu.conf"));
    EXPECT_EQ(store->LoadError(), "");
    EXPECT_EQ(store->GetProfileInt("Test", "Points", 20), 20);
}

// Whatever stands where the file should be, reading it never waits, and a file that is there but
// cannot be read is said, naming it, and never written over.
TEST_F(SettingsStoreTest, AFileThatCannotBeReadGivesTheDefaultsSaysWhyAndIsKept) {
    namespace fs = std::filesystem;
    const fs::path dir = m_dir.path().toStdString();
    // A FIFO with no writer would block an ordinary open for reading, which is why this case shows
    // that reading never waits.
    ASSERT_EQ(mkfifo((dir / "fifo.conf").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.conf");
    // A link to itself, so resolving it fails with ELOOP and the system's message appears in the
    // error.
    fs::create_symlink(dir / "loop.conf", dir / "loop.conf");
    // /dev/zero is a character device that never ends; the store must refuse it by kind rather
    // than read it.
    fs::create_symlink("/dev/zero", dir / "zero.conf");
    // 16 bytes of a valid section and key, then 2 << 20 = 2097152 semicolons. The whole file is
    // refused, so Points=7 is not read and the default 20 comes back.
    std::ofstream(dir / "huge.conf") << "[Test]\nPoints=7\n" << std::string(2 << 20, ';');
    struct Case {
        const char* name;
        const char* why;
    } const cases[] = {
        {"fifo.conf", "not a regular file"},
        {"folder.conf", "not a regular file"},
        {"loop.conf", "Too many levels of symbolic links"},
        {"zero.conf", "not a regular file"},
        {"huge.conf", "larger than 1 MB"},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / c.name).string();
        const auto store = CSettingsStore::FromFile(QString::fromStdString(path));
        EXPECT_EQ(store->LoadError(),
                  "The settings file " + path + " cannot be read: " + c.why + ".");
        EXPECT_EQ(store->GetProfileInt("Test", "Points", 20), 20) << c.name;
        std::string error;
        // Writing to a file that could not be read must fail and name the path, rather than
        // replace what stands there.
        EXPECT_FALSE(store->WriteChanges({{"Test", "Points", "12"}}, error)) << c.name;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    // Each target is still what it was before the loop: nothing was replaced by a regular file.
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.conf"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.conf"));
    EXPECT_TRUE(fs::is_symlink(dir / "loop.conf"));
    EXPECT_EQ(fs::read_symlink(dir / "zero.conf"), "/dev/zero");
    // 16 is the length of "[Test]\nPoints=7\n", so the size shows not a byte changed.
    EXPECT_EQ(fs::file_size(dir / "huge.conf"), 16u + (2u << 20));
}

TEST_F(SettingsStoreTest, WrittenChangesAreReadBackAtOnce) {
    const auto store = Store("; kept\n[Test]\nPoints=12\n");
    std::string error;
    ASSERT_TRUE(
        store->WriteChanges({{"Test", "Points", "14"}, {"Contractor", "Name", "A, B"}}, error))
        << error;
    // The same store answers with the new values without being loaded again from the file.
    EXPECT_EQ(store->GetProfileInt("Test", "Points", 20), 14);
    EXPECT_EQ(store->GetProfileString("Contractor", "Name", ""), "A, B");
    // A second write on the same store, after the first, is also seen at once.
    ASSERT_TRUE(store->WriteChanges({{"Test", "Points", "15"}}, error)) << error;
    EXPECT_EQ(store->GetProfileInt("Test", "Points", 20), 15);
}

// Files written by hand or by an earlier tester, in the INI forms the store has always read.
TEST_F(SettingsStoreTest, ReadsTheFileFormsWrittenByHand) {
    struct Case {
        const char* name;
        const char* ini;
        const char* expected;  // null: absent
    } const cases[] = {
        {"blanks around", "[Contractor]\n  Name  =   Acme Tanks   \n", "Acme Tanks"},
        {"a comment after it", "[Contractor]\nName=Acme ; the old name\n", "Acme"},
        {"comment lines", "; about\n# also\n[Contractor]\n;Name=Old\nName=New\n", "New"},
        {"the last of two", "[Contractor]\nName=Old\n[Contractor]\nName=New\n", "New"},
        {"going on in the next line", "[Contractor]\nName=Acme \\\nTanks\n", "Acme Tanks"},
        {"escapes", "[Contractor]\nName=\"a\\tb\\x41\\101\"\n", "a\tbAA"},
        {"a name percent-encoded", "[Contractor]\nN%61me=x\n", "x"},
        {"a section percent-encoded", "[Contr%61ctor]\nName=x\n", "x"},
        {"no value at all", "[Contractor]\nName=@Invalid()\n", nullptr},
        {"empty", "[Contractor]\nName=\n", ""},
        {"CR LF lines", "[Contractor]\r\nName=Acme\r\n", "Acme"},
        {"not UTF-8", "[Contractor]\nName=caf\xe9\n", "caf\xef\xbf\xbd"},
    };
    // A null expected value means the key counts as absent, so the default "absent" must come
    // back. In the escapes case \x41 and octal \101 both give 'A'. The byte 0xE9 alone is not
    // UTF-8 and reads as the replacement character U+FFFD.
    for (const Case& c : cases) {
        const auto store = Store(c.ini);
        EXPECT_EQ(store->GetProfileString("Contractor", "Name", "absent"),
                  c.expected != nullptr ? c.expected : "absent")
            << c.name;
    }
}

// Reading the settings leaves nothing behind, so a killed tester leaves no copy of them.
TEST_F(SettingsStoreTest, LeavesNoCopyInTheTemporaryFolder) {
    namespace fs = std::filesystem;
    const fs::path temp = fs::path(m_dir.path().toStdString()) / "tmp";
    fs::create_directory(temp);
    // Saved so it can be restored afterwards; isNull tells an unset variable from one set to an
    // empty value.
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(temp.string()));
    {
        const auto store = Store("[Contractor]\nName=Acme\n");
        EXPECT_EQ(store->GetProfileString("Contractor", "Name", ""), "Acme");
        // Checked while the store is still alive, inside the braces, so a copy held only for the
        // store's lifetime would also show.
        EXPECT_TRUE(fs::is_empty(temp));
    }
    if (previous.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", previous);
    }
}

TEST(SettingsApplicationName, IsTheExecutableBaseName) {
    // Both the folder part and the extension are dropped.
    EXPECT_EQ(SettingsApplicationName("/opt/zevodu/bin/Zevodu"), "Zevodu");
    EXPECT_EQ(SettingsApplicationName("Zevodu.exe"), "Zevodu");
}

TEST(SettingsStoreLocation, IsTheTenvikFolderOfTheUserConfig) {
    QTemporaryDir home;
    // With XDG_CONFIG_HOME pointing into the temporary folder, the file lands at
    // Tenvik/<application name>.conf below it.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const CSettingsStore store("Zevodu");
    EXPECT_EQ(store.FileName(), home.filePath("Tenvik/Zevodu.conf"));
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(RestoreCLocale, UndoesTheApplicationObjectsLocaleSwitch) {
    // Copied into a string because the pointer setlocale returns can be overwritten by the next
    // setlocale call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    qputenv("LC_ALL", "de_DE.UTF-8");
    int argc = 1;
    char name[] = "Zevodu";
    char* argv[] = {name, nullptr};
    {
        QCoreApplication app(argc, argv);
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        // Guards the premise. On Unix QCoreApplication adopts the environment's locale, here
        // German with a decimal comma; if it stopped doing so, RestoreCLocale's result below would
        // prove nothing.
        ASSERT_STREQ(text, "1,5") << "the application object no longer switches the locale";
        RestoreCLocale();
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        EXPECT_STREQ(text, "1.5");
    }
    qunsetenv("LC_ALL");
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace zv
