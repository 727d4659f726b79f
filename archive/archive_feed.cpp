/*
 * Turns job files, open job sessions and single finished runs into archive records and saves them.
 * JobRecords judges each tank once with the settings in force and makes a reference record and a
 * test record for each list the tank holds, naming each run through IdentifyRuns. RecordJob and
 * RecordSession save one job's records at once; ImportFolders walks folders for .usr files and
 * gathers many jobs into a few saves. RunRecord builds a record straight from a run with its
 * bands, and JudgeAgain and StatusWordAgain re-judge a kept record from its own thresholds and
 * samples.
 */
#include "archive_feed.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/c_locale.h"
#include "base/string_table.h"
#include "job/band_ratios.h"
#include "job/error_reporter.h"
#include "job/run_identity.h"
#include "job/tank_info.h"
#include "job/user_file.h"

namespace zv {
namespace {

// The judgement unit's word for a reference: its status, Incomplete for a short series,
// UNKNOWN when it could not be judged.
std::string ReferenceWord(const CJudgement& judgement) {
    // A status from kStatusOk up is added to kIdsStatusOk to pick its word from the string table.
    if (judgement.m_nStatus >= kStatusOk) {
        return LoadString(kIdsStatusOk + judgement.m_nStatus);
    }
    // Below kStatusOk, the incomplete flag is tested before falling back to UNKNOWN.
    if (judgement.m_bReferenceIncomplete) {
        return LoadString(kIdsIncomplete);
    }
    return "UNKNOWN";
}

// Names the record's run: its id, tester and times as the job keeps them. A run kept without
// them (the job was written before runs had ids) is known by its derived id, started at the
// record's date and time.
void SetRun(CArchiveRecord& record, const CRunIdentity& run, const CTankInfo& tank) {
    record.m_strRunId = run.m_strId;
    record.m_strTester = run.m_strTester;
    record.m_strReplaces = run.m_strReplaces;
    // A run kept without a start time takes the time ArchiveTimeOfTank gives for the tank, so
    // every record has one.
    record.m_strStarted = run.m_strStarted.empty() ? ArchiveTimeOfTank(tank) : run.m_strStarted;
    record.m_strEnded = run.m_strEnded;
}

CArchiveRecord TankRecord(const CJobData& job, int index, const CTankInfo& tank,
                          const CArchiveSource& source) {
    CArchiveRecord record;
    record.m_job = job;
    record.m_nTank = index + 1;
    record.m_strDescription = tank.m_strDescription;
    record.m_dBeginBottlePressure = tank.m_dBeginBottlePressure;
    record.m_dEndBottlePressure = tank.m_dEndBottlePressure;
    record.m_dBeginTankPressure = tank.m_dBeginTankPressure;
    record.m_dEndTankPressure = tank.m_dEndTankPressure;
    record.m_strBoardKind = source.m_strBoardKind;
    record.m_strBoardDevice = source.m_strBoardDevice;
    record.m_strVersion = source.m_strVersion;
    return record;
}

class CCollectingReporter : public CErrorReporter {
public:
    // The texts are collected rather than shown, so an import can go on and tie each text to its
    // file.
    void ReportError(const std::string& text) override { m_texts.push_back(text); }
    std::vector<std::string> m_texts;
};

bool IsUserFileName(const std::filesystem::path& path) {
    // The extension is lower-cased first, so .USR and .Usr files are taken too.
    std::string extension = path.extension().string();
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == ".usr";
}

}  // namespace

std::string ArchiveTime(std::time_t when) {
    // Archive times are the run identity's time format, so a start time from a job and one from a
    // run compare as text.
    return RunTime(when);
}

std::string ArchiveTimeOfTank(const CTankInfo& tank) {
    return RunTimeOfTank(tank);
}

std::vector<CArchiveRecord> JobRecords(const CJobData& job, const CTankArray& tanks,
                                       const CEngineSettings& inForce,
                                       const CArchiveSource& source) {
    std::vector<CArchiveRecord> records;
    for (int i = 0; i < kTankCount; ++i) {
        const CTankInfo& tank = tanks[static_cast<std::size_t>(i)];
        // A tank with neither a reference nor a test gives no record.
        if (tank.m_listReference.empty() && tank.m_listTest.empty()) {
            continue;
        }
        // The tank is judged once: its reference and test records share this judgement and these
        // thresholds.
        const CJudge judge = JudgeFor(tank, inForce);
        const CJudgement judgement = judge.Judge(tank.m_listReference, tank.m_listTest);
        // IdentifyRuns works on a copy, so the caller's tanks are left as they were; only the run
        // names are taken from it.
        CTankInfo identified = tank;
        IdentifyRuns(identified, i + 1);
        if (!tank.m_listReference.empty()) {
            CArchiveRecord record = TankRecord(job, i, tank, source);
            SetRun(record, *identified.m_referenceRun, tank);
            record.m_kind = ERunKind::Reference;
            record.m_samples = tank.m_listReference;
            record.m_strStatus = ReferenceWord(judgement);
            record.m_thresholds = judge.Thresholds();
            records.push_back(std::move(record));
        }
        if (!tank.m_listTest.empty()) {
            CArchiveRecord record = TankRecord(job, i, tank, source);
            SetRun(record, *identified.m_testRun, tank);
            record.m_kind = ERunKind::Test;
            record.m_samples = tank.m_listTest;
            // The test keeps the reference it was judged against, so JudgeAgain can re-judge it
            // later.
            record.m_reference = tank.m_listReference;
            record.m_strStatus = VerdictWord(judgement);
            record.m_thresholds = judge.Thresholds();
            // Mean ratios are set only for a test; a reference keeps the NaN defaults.
            record.m_dMeanRatio12k =
                MeanTestRatio(tank.m_listReference, tank.m_listTest, &CSample::m_dBand12k);
            record.m_dMeanRatio25k =
                MeanTestRatio(tank.m_listReference, tank.m_listTest, &CSample::m_dBand25k);
            records.push_back(std::move(record));
        }
    }
    return records;
}

CArchiveRecord RunRecord(ERunKind kind, const CRunIdentity& run, const CSampleList& samples,
                         const CSampleList& reference, const CJudge& judge,
                         const CArchiveBands& bands, const CArchiveSource& source) {
    CArchiveRecord record;
    record.m_kind = kind;
    record.m_strRunId = run.m_strId;
    record.m_strTester = run.m_strTester;
    record.m_strReplaces = run.m_strReplaces;
    record.m_strStarted = run.m_strStarted;
    record.m_strEnded = run.m_strEnded;
    record.m_samples = samples;
    record.m_thresholds = judge.Thresholds();
    record.m_bands = bands;
    record.m_strBoardKind = source.m_strBoardKind;
    record.m_strBoardDevice = source.m_strBoardDevice;
    record.m_strVersion = source.m_strVersion;
    if (kind == ERunKind::Reference) {
        record.m_strStatus = ReferenceWord(judge.JudgeReference(samples));
    } else {
        record.m_reference = reference;
        record.m_strStatus = VerdictWord(judge.Judge(reference, samples));
        record.m_dMeanRatio12k = MeanTestRatio(reference, samples, &CSample::m_dBand12k);
        record.m_dMeanRatio25k = MeanTestRatio(reference, samples, &CSample::m_dBand25k);
    }
    return record;
}

CJudgement JudgeAgain(const CArchiveRecord& record) {
    // The kept thresholds are used rather than the current settings, so a kept run is judged again
    // as it was judged then.
    const CJudge judge(record.m_thresholds);
    return record.m_kind == ERunKind::Test ? judge.Judge(record.m_reference, record.m_samples)
                                           : judge.JudgeReference(record.m_samples);
}

std::string StatusWordAgain(const CArchiveRecord& record) {
    const CJudgement judgement = JudgeAgain(record);
    return record.m_kind == ERunKind::Test ? VerdictWord(judgement) : ReferenceWord(judgement);
}

std::string ArchivedUserFile(const std::string& path) {
    // An empty path stays empty: a run of no job has no user file.
    if (path.empty()) {
        return {};
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // weakly_canonical resolves links and "..", so the same job reached by two paths gets one user
    // file name. If it fails, the lexically normalized absolute path is used.
    std::filesystem::path real = std::filesystem::weakly_canonical(absolute, error);
    if (error) {
        real = absolute.lexically_normal();
    }
    return real.string();
}

std::size_t RecordJob(CArchive& archive, const CJobData& job, const CTankArray& tanks,
                      const CEngineSettings& inForce, const CArchiveSource& source) {
    const std::vector<CArchiveRecord> records = JobRecords(job, tanks, inForce, source);
    // Save is skipped when no tank holds samples. A CArchiveError from Save passes to the caller.
    if (!records.empty()) {
        archive.Save(records);
    }
    return records.size();
}

std::size_t RecordSession(CArchive& archive, const CJobSession& session,
                          const CEngineSettings& inForce, const CArchiveSource& source) {
    // A copy, so the session keeps its own path while the record gets the absolute one.
    CJobData job = session.Job();
    job.m_strUserFile = ArchivedUserFile(job.m_strUserFile);
    return RecordJob(archive, job, session.Tanks(), inForce, source);
}

CImportResult ImportFolders(CArchive& archive, const std::vector<std::string>& folders,
                            const CEngineSettings& inForce, const CArchiveSource& source) {
    namespace fs = std::filesystem;
    CImportResult result;
    // Jobs are kept some hundred runs at a time, one transaction for many jobs rather than one
    // each: a thousand jobs are taken in within seconds. Taking them in again adds nothing, so
    // an import that stops is finished by running it again.
    constexpr std::size_t kBatch = 400;
    std::vector<CArchiveRecord> pending;
    // Flushes pending in one Save. Batches saved earlier stay kept if a later Save throws.
    const auto keep = [&archive, &pending] {
        if (!pending.empty()) {
            archive.Save(pending);
            pending.clear();
        }
    };
    for (const std::string& folder : folders) {
        std::error_code error;
        // Unreadable subfolders are skipped; a folder that cannot be opened at all is recorded as
        // a failure and the next folder is tried.
        fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                              error);
        if (error) {
            result.m_failures.push_back(folder + ": " + error.message());
            continue;
        }
        for (const fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
            // An error while walking ends this folder's walk; what was found so far is still
            // taken.
            if (error) {
                result.m_failures.push_back(folder + ": " + error.message());
                break;
            }
            const fs::directory_entry& entry = *walk;
            std::error_code statusError;
            // Links are not followed: a link to a device or a loop is never read.
            if (!entry.is_regular_file(statusError) || entry.is_symlink(statusError) ||
                !IsUserFileName(entry.path())) {
                continue;
            }
            const std::string path = ArchivedUserFile(entry.path().string());
            CJobData job;
            CTankArray tanks;
            CCollectingReporter reporter;
            // A file that does not load gives its first reported text as the reason, or "not read"
            // when none was reported.
            if (!LoadUserFile(path, job, tanks, reporter)) {
                result.m_failures.push_back(
                    path + ": " + (reporter.m_texts.empty() ? "not read" : reporter.m_texts[0]));
                continue;
            }
            // A file that loaded with complaints is still taken, but each complaint counts as a
            // failure, so the import ends with kExitArchivePartly.
            for (const std::string& text : reporter.m_texts) {
                result.m_failures.push_back(path + ": " + text);
            }
            const std::vector<CArchiveRecord> records = JobRecords(job, tanks, inForce, source);
            std::vector<std::string> notes;
            for (const CArchiveRecord& record : records) {
                // Called only for its notes; the record saved below is the one JobRecords made.
                ArchiveTexts(record, &notes);
            }
            // A job text is the same in each of a job's records: said once.
            std::sort(notes.begin(), notes.end());
            notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
            for (const std::string& note : notes) {
                result.m_notes.push_back(path + ": " + note);
            }
            pending.insert(pending.end(), records.begin(), records.end());
            // A job's records are never split across saves, so a batch can pass 400: 398 pending
            // plus a job of 8 records saves 406.
            if (pending.size() >= kBatch) {
                keep();
            }
            ++result.m_nJobs;
            result.m_nRecords += static_cast<int>(records.size());
            // Records come tank by tank, so counting each change of m_nTank counts the tanks that
            // gave records.
            int lastTank = 0;
            for (const CArchiveRecord& record : records) {
                if (record.m_nTank != lastTank) {
                    ++result.m_nTanks;
                    lastTank = record.m_nTank;
                }
            }
        }
    }
    // Saves the last, partial batch.
    keep();
    return result;
}

}  // namespace zv
