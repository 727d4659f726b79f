// What puts records into the archive: a saved job, a finished run without a job, and folders of
// job files taken in at once.
#pragma once

#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "job/job_data.h"
#include "job/job_session.h"
#include "job/judgement.h"
#include "job/run_identity.h"

namespace zv {

// What the records of this program carry besides the run: its board and its version.
struct CArchiveSource {
    std::string m_strBoardKind;
    std::string m_strBoardDevice;
    std::string m_strVersion;
};

// A local time as the archive keeps it, "2026-12-16T01:32:00"; empty when it cannot be told.
std::string ArchiveTime(std::time_t when);
// A tank record's date and time ("12/04/01", "02:05PM") as the archive keeps them; empty when
// they are no such date and time.
std::string ArchiveTimeOfTank(const CTankInfo& tank);

// The records of a job's tanks: a reference record for each tank that holds reference samples
// and a test record for each that holds test samples, judged by the judgement unit (the tank's
// own thresholds, else those in force), each named by its run's id, tester, start and end as the
// tank keeps them. A run the tank keeps no id for gets the id its samples derive, started at
// the tank's date and time.
std::vector<CArchiveRecord> JobRecords(const CJobData& job, const CTankArray& tanks,
                                       const CEngineSettings& inForce,
                                       const CArchiveSource& source);

// A finished run that belongs to no job (a capture without a window): its id, tester and times,
// its samples, for a test the reference it was judged against, and the judge's word for it.
CArchiveRecord RunRecord(ERunKind kind, const CRunIdentity& run, const CSampleList& samples,
                         const CSampleList& reference, const CJudge& judge,
                         const CArchiveBands& bands, const CArchiveSource& source);

// An archived run judged again by the judgement unit with the thresholds that judged it: a test
// against the reference it kept, a reference alone.
CJudgement JudgeAgain(const CArchiveRecord& record);
// The word JudgeAgain gives, as the record keeps it.
std::string StatusWordAgain(const CArchiveRecord& record);

// The user file as the archive names it: absolute, through no link, however it was reached.
std::string ArchivedUserFile(const std::string& path);

// Saves a job's records after the job was saved; how many. Throws CArchiveError.
std::size_t RecordJob(CArchive& archive, const CJobData& job, const CTankArray& tanks,
                      const CEngineSettings& inForce, const CArchiveSource& source);

// The same for the job a session holds, as it was just saved under its user file.
std::size_t RecordSession(CArchive& archive, const CJobSession& session,
                          const CEngineSettings& inForce, const CArchiveSource& source);

struct CImportResult {
    int m_nJobs = 0;   // user files read and archived
    int m_nTanks = 0;  // tanks of them that held a run
    int m_nRecords = 0;
    std::vector<std::string> m_failures;  // "FILE: why", one per file that could not be read
    // "FILE: what", one per text of a job taken in whose character had to be replaced
    std::vector<std::string> m_notes;
};

// Every user file (".usr", any case) under the folders, recursively, taken in through the job
// readers; links are not followed, only regular files are read. A file that cannot be read is
// named in the result and the import goes on. Throws CArchiveError when the archive fails; the
// jobs of the batch it failed in are then not kept.
CImportResult ImportFolders(CArchive& archive, const std::vector<std::string>& folders,
                            const CEngineSettings& inForce, const CArchiveSource& source);

}  // namespace zv
