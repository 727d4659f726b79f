// The board file's dialect of the line-keeping INI edit (the settings file's is tested with the
// settings store).
#include "base/ini_edit.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(ApplyIniChanges, BoardDialectMatchesNamesInAnyCaseAndKnowsNoContinuation) {
    CIniDialect dialect;
    dialect.m_bIgnoreCase = true;
    dialect.m_pszAssign = " = ";
    struct Case {
        const char* name;
        const char* before;
        CIniChange change;
        const char* after;
    };
    const Case cases[] = {
        {"section and key in another case",
         "[board1]\nsignal = quiet\n",
         {"Board1", "Signal", "leak"},
         "[board1]\nSignal = leak\n"},
        {"a value ending in a backslash ends there",
         "[Board1]\nRecording = C:\\\nSeed = 2\n",
         {"Board1", "Recording", "a.raw"},
         "[Board1]\nRecording = a.raw\nSeed = 2\n"},
        {"a new key after the section's last entry",
         "[Board1]\nSeed = 2\n\n[Board2]\nSeed = 3\n",
         {"BOARD1", "Signal", "leak"},
         "[Board1]\nSeed = 2\nSignal = leak\n\n[Board2]\nSeed = 3\n"},
        {"the value as it stands",
         "",
         {"Board3", "Device", "hw:CARD=Device,DEV=0"},
         "[Board3]\nDevice = hw:CARD=Device,DEV=0\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyIniChanges(c.before, {c.change}, dialect), c.after) << c.name;
    }
}

}  // namespace
}  // namespace zv
