// Runs the program itself as a technician's shell would, with the test's own folder as its home
// and settings, in a comma-decimal locale, and keeps what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace zv::testing {

// The text as one shell word.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

struct CProgramRun {
    int m_nCode = -1;  // the exit code; -1 when the program did not exit by itself
    std::string m_strOut;
    std::string m_strErr;
};

// The board file, settings and archive are those under dir (config/ and data/), whatever the
// runner's are.
inline CProgramRun RunProgram(const CTestDir& dir, const std::string& program,
                              const std::vector<std::string>& arguments) {
    std::string command = "env -u ZEVODU_BOARDS HOME=" + ShellQuoted(dir.Path().string()) +
                          " XDG_CONFIG_HOME=" + ShellQuoted((dir / "config").string()) +
                          " XDG_DATA_HOME=" + ShellQuoted((dir / "data").string()) +
                          " QT_QPA_PLATFORM=offscreen LC_ALL=de_DE.UTF-8 " + ShellQuoted(program);
    for (const std::string& argument : arguments) {
        command += " " + ShellQuoted(argument);
    }
    command +=
        " >" + ShellQuoted((dir / "out").string()) + " 2>" + ShellQuoted((dir / "err").string());
    const int status = std::system(command.c_str());
    CProgramRun run;
    run.m_nCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.m_strOut = ReadFile(dir / "out");
    run.m_strErr = ReadFile(dir / "err");
    return run;
}

}  // namespace zv::testing
