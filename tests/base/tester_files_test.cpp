/*
 * Checks which files TesterOwnFiles("Zevodu") reports for different HOME, XDG_CONFIG_HOME and
 * XDG_DATA_HOME settings, and how it describes each one. Absolute XDG folders are used as given.
 * Relative ones fall back to HOME's .config and .local/share. With none of the three set, the list
 * is empty. The settings file comes first, then the archive and its -wal and -shm files, and all
 * three of those are described as the test archive. CEnvironment changes the variables for one
 * case and puts them back when the case ends.
 */
#include "base/tester_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zv {
namespace {

// Sets the environment variables of one case and puts back what was there.
class CEnvironment {
public:
    // The old state is saved before anything changes, and a null value unsets the variable rather
    // than setting it empty. Setting one name twice saves two entries, the first of which holds
    // the value from before the case.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Restoring in reverse means a name set twice ends at the value saved first, which is its
    // state before the case began.
    ~CEnvironment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->m_bSet) {
                ::setenv(it->m_strName.c_str(), it->m_strValue.c_str(), 1);
            } else {
                ::unsetenv(it->m_strName.c_str());
            }
        }
    }

private:
    struct CSaved {
        std::string m_strName;
        // This flag tells an unset variable apart from one set to the empty string, which setenv
        // would otherwise restore as set.
        bool m_bSet;
        std::string m_strValue;
    };
    std::vector<CSaved> m_saved;
};

TEST(TesterFiles, TheSettingsAndTheArchiveWhereTheTesterKeepsThem) {
    struct Case {
        const char* name;
        const char* home;
        const char* config;
        const char* data;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"folders of their own",
         "/home/t",
         "/cfg",
         "/data",
         {"/cfg/Tenvik/Zevodu.conf", "/data/Tenvik/Zevodu-archive.sqlite",
          "/data/Tenvik/Zevodu-archive.sqlite-wal", "/data/Tenvik/Zevodu-archive.sqlite-shm"}},
        {"relative folders are ignored",
         "/home/t",
         "cfg",
         "data",
         {"/home/t/.config/Tenvik/Zevodu.conf", "/home/t/.local/share/Tenvik/Zevodu-archive.sqlite",
          "/home/t/.local/share/Tenvik/Zevodu-archive.sqlite-wal",
          "/home/t/.local/share/Tenvik/Zevodu-archive.sqlite-shm"}},
        {"no folder at all", nullptr, nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        // It is built inside the loop, so each case's variables are put back before the next case
        // sets its own.
        CEnvironment environment;
        environment.Set("HOME", c.home);
        environment.Set("XDG_CONFIG_HOME", c.config);
        environment.Set("XDG_DATA_HOME", c.data);
        std::vector<std::string> paths;
        for (const CProtectedFile& file : TesterOwnFiles("Zevodu")) {
            paths.push_back(file.m_strPath);
            // Each names the file it is, the archive's own files the archive.
            const std::string what = paths.size() == 1
                                         ? "the settings file (" + file.m_strPath + ")"
                                         : "the test archive (" + c.paths[1] + ")";
            EXPECT_EQ(file.m_strWhat, what) << c.name;
        }
        // Comparing whole vectors also checks the order: settings first, then the archive, its
        // -wal and its -shm.
        EXPECT_EQ(paths, c.paths) << c.name;
    }
}

}  // namespace
}  // namespace zv
