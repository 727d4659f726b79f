// What makes a run one run wherever it is kept (the job's files, the archive, the company's
// server): an id of its own, given when the run starts, the tester that took it, when it started
// and ended, and the run it took the place of in its tank.
#pragma once

#include <ctime>
#include <string>

#include "analysis/sample.h"

namespace zv {

class CProfileReader;
class CTankInfo;

struct CRunIdentity {
    std::string m_strId;        // a UUID, lower case
    std::string m_strTester;    // the id of the tester that took the run; empty when not known
    std::string m_strStarted;   // local time "YYYY-MM-DDTHH:MM:SS"; empty when not known
    std::string m_strEnded;     // the same; empty while the run goes on or when not known
    std::string m_strReplaces;  // the id of the run it replaced in its tank; empty for none

    bool operator==(const CRunIdentity&) const = default;
};

// A new random UUID (version 4), different for every run on every tester.
std::string NewRunId();

// The id of a run kept without one (a job written before runs had ids, an archive of that
// time): a name-based UUID (version 5) of what the run is, its kind ("reference" or "test"), its
// tank number and its samples as the job's files keep them. The same run gives the same id
// wherever its files lie.
std::string DerivedRunId(const std::string& kind, int tank, const CSampleList& samples);

// A UUID written as these ids are: 8-4-4-4-12 lower-case hexadecimal digits.
bool IsRunId(const std::string& text);

// A local time as runs keep it, "2026-12-16T01:32:00"; empty when it cannot be told.
std::string RunTime(std::time_t when);
// The record's date and time ("12/04/01", "02:05PM") in the same form; empty when they are no
// such date and time.
std::string RunTimeOfTank(const CTankInfo& tank);

// This tester's id, as its settings keep it ([Archive] Tester); empty when there is none or it
// is no UUID.
std::string TesterIdIn(const CProfileReader& profile);

// Gives each series of the tank that holds samples but no run id the id its samples derive,
// started at the record's date and time: the job keeps it from now on, so a later run of the
// series can name the one it replaces. tank is the tank's number, 1 to 4.
void IdentifyRuns(CTankInfo& tank, int number);

}  // namespace zv
