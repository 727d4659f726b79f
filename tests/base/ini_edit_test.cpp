// The board file's dialect of the line-keeping INI edit (the settings file's is tested with the
// settings store).
#include "base/ini_edit.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// The board dialect compares section and key names without regard to case, writes " = " between
// key and value, and treats a trailing backslash as plain text.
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
    // A matched key is rewritten with the case given in the change, while the section header keeps
    // its own case. A new key goes right after its section's last entry, above any blank lines and
    // notes that lead into the next section. On empty input the section is created, and '=' and
    // ',' in the value are written unchanged.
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
        {"a new key above a note on the next section",
         "[Board1]\nSeed = 2\n; the bench card\n[Board2]\n",
         {"Board1", "Signal", "leak"},
         "[Board1]\nSeed = 2\nSignal = leak\n; the bench card\n[Board2]\n"},
        {"and above a blank line before it",
         "[Board1]\nSeed = 2\n\n; the bench card\n[Board2]\n",
         {"Board1", "Signal", "leak"},
         "[Board1]\nSeed = 2\nSignal = leak\n\n; the bench card\n[Board2]\n"},
        {"the value as it stands",
         "",
         {"Board3", "Device", "hw:CARD=Device,DEV=0"},
         "[Board3]\nDevice = hw:CARD=Device,DEV=0\n"},
    };
    for (const Case& c : cases) {
        // Each case applies exactly one change, given as a list of one.
        EXPECT_EQ(ApplyIniChanges(c.before, {c.change}, dialect), c.after) << c.name;
    }
}

// An empty key in a removal takes out the whole section; a named key takes out only that entry.
TEST(RemoveIniEntries, TakesOutOnlyWhatIsNamedAndKeepsEveryOtherLine) {
    CIniDialect dialect;
    dialect.m_bIgnoreCase = true;
    struct Case {
        const char* name;
        const char* before;
        CIniRemoval removal;
        const char* after;
    };
    // Removing a section takes its header, its entries and the notes inside it, stopping before
    // the blank line and note that open the next section. "[ board1 ]" matches despite its inner
    // spaces, and CRLF endings survive. Every section of the name goes, even a trailing "; end".
    // Names match whole, so Board10 leaves Board1 in place. When nothing matches, the text comes
    // back unchanged.
    const Case cases[] = {
        {"a section with its comments, up to the note on the next one",
         "; stand\r\n[Board0]\r\nSeed = 1\r\n\r\n[ board1 ]\r\n# fails\r\nOpenError = 17\r\n"
         "\r\n; the yard's card\r\n[Board2]\r\nKind = soundcard\r\n",
         {"Board1", ""},
         "; stand\r\n[Board0]\r\nSeed = 1\r\n\r\n; the yard's card\r\n[Board2]\r\n"
         "Kind = soundcard\r\n"},
        {"a section named twice, the last in the file",
         "[BOARD3]\nSeed = 2\n[Library]\nPortLog = p\n[Board3]\nSignal = leak\n; end\n",
         {"Board3", ""},
         "[Library]\nPortLog = p\n"},
        {"a name that only starts alike",
         "[Board1]\nSeed = 1\n[Board10]\nSeed = 2\n",
         {"Board10", ""},
         "[Board1]\nSeed = 1\n"},
        {"a key in its own section only",
         "[Board1]\nseed = 1\nSeedling = 3\n[Board2]\nSeed = 2\n",
         {"board1", "Seed"},
         "[Board1]\nSeedling = 3\n[Board2]\nSeed = 2\n"},
        {"nothing of the name", "[Board1]\nSeed = 1\n", {"Board2", ""}, "[Board1]\nSeed = 1\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemoveIniEntries(c.before, {c.removal}, dialect), c.after) << c.name;
    }
    dialect.m_bContinuation = true;
    // With continuation on, "k=a\" carries on into "b", so removing k takes both lines and leaves
    // only m=1.
    EXPECT_EQ(RemoveIniEntries("[A]\nk=a\\\nb\nm=1\n", {{"A", "k"}}, dialect), "[A]\nm=1\n");
}

}  // namespace
}  // namespace zv
