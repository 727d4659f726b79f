// The jobs the window tests open: four tanks made on one fixed day, written as the tester
// writes them.
#pragma once

#include <QtGlobal>
#include <ctime>
#include <string>

#include "job/error_reporter.h"
#include "job/user_file.h"

namespace zv::testing {

constexpr std::time_t kJuly4th2011 = 1309780800;

// Four empty tanks, made on July 4th, 2011.
inline CTankArray FourTanks() {
    return {CTankInfo(kJuly4th2011), CTankInfo(kJuly4th2011), CTankInfo(kJuly4th2011),
            CTankInfo(kJuly4th2011)};
}

// Writes the job and its companion files; false, with the reason in the test's log, when it
// could not.
inline bool WriteTestJob(const std::string& path, const CJobData& job, CTankArray tanks) {
    struct Warn : CErrorReporter {
        void ReportError(const std::string& text) override { qWarning("%s", text.c_str()); }
    } reporter;
    return SaveUserFile(path, job, tanks, reporter);
}

}  // namespace zv::testing
