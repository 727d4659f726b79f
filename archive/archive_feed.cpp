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
#include "job/tank_info.h"
#include "job/user_file.h"

namespace zv {
namespace {

// The judgement unit's word for a reference: its status, Incomplete for a short series,
// UNKNOWN when it could not be judged.
std::string ReferenceWord(const CJudgement& judgement) {
    if (judgement.m_nStatus >= kStatusOk) {
        return LoadString(kIdsStatusOk + judgement.m_nStatus);
    }
    if (judgement.m_bReferenceIncomplete) {
        return LoadString(kIdsIncomplete);
    }
    return "UNKNOWN";
}

// Digits only, one to most of them, the whole text.
bool Number(const std::string& text, std::size_t most, int& value) {
    if (text.empty() || text.size() > most) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return true;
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
    record.m_strStarted = ArchiveTimeOfTank(tank);
    record.m_strBoardKind = source.m_strBoardKind;
    record.m_strBoardDevice = source.m_strBoardDevice;
    record.m_strVersion = source.m_strVersion;
    return record;
}

class CCollectingReporter : public CErrorReporter {
public:
    void ReportError(const std::string& text) override { m_texts.push_back(text); }
    std::vector<std::string> m_texts;
};

bool IsUserFileName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == ".usr";
}

}  // namespace

std::string ArchiveTime(std::time_t when) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) {
        return {};
    }
    return FormatC("%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                   local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

std::string ArchiveTimeOfTank(const CTankInfo& tank) {
    const std::string& date = tank.m_strTestDate;
    const std::string& time = tank.m_strTestTime;
    const std::size_t slash1 = date.find('/');
    const std::size_t slash2 = slash1 == std::string::npos ? slash1 : date.find('/', slash1 + 1);
    const std::size_t colon = time.find(':');
    if (slash2 == std::string::npos || colon == std::string::npos || time.size() != colon + 5) {
        return {};
    }
    int month = 0;
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    if (!Number(date.substr(0, slash1), 2, month) ||
        !Number(date.substr(slash1 + 1, slash2 - slash1 - 1), 2, day) ||
        !Number(date.substr(slash2 + 1), 4, year) || !Number(time.substr(0, colon), 2, hour) ||
        !Number(time.substr(colon + 1, 2), 2, minute)) {
        return {};
    }
    const char half = static_cast<char>(std::toupper(static_cast<unsigned char>(time[colon + 3])));
    const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(time[colon + 4])));
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 1 || hour > 12 || minute > 59 ||
        (half != 'A' && half != 'P') || m != 'M') {
        return {};
    }
    if (date.size() - slash2 - 1 <= 2) {
        year += year >= 69 ? 1900 : 2000;  // as the record's two-digit years are read
    }
    hour = hour % 12 + (half == 'P' ? 12 : 0);
    return FormatC("%04d-%02d-%02dT%02d:%02d:00", year, month, day, hour, minute);
}

std::vector<CArchiveRecord> JobRecords(const CJobData& job, const CTankArray& tanks,
                                       const CEngineSettings& inForce,
                                       const CArchiveSource& source) {
    std::vector<CArchiveRecord> records;
    for (int i = 0; i < kTankCount; ++i) {
        const CTankInfo& tank = tanks[static_cast<std::size_t>(i)];
        if (tank.m_listReference.empty() && tank.m_listTest.empty()) {
            continue;
        }
        const CJudge judge = JudgeFor(tank, inForce);
        const CJudgement judgement = judge.Judge(tank.m_listReference, tank.m_listTest);
        if (!tank.m_listReference.empty()) {
            CArchiveRecord record = TankRecord(job, i, tank, source);
            record.m_kind = ERunKind::Reference;
            record.m_samples = tank.m_listReference;
            record.m_strStatus = ReferenceWord(judgement);
            record.m_thresholds = judge.Thresholds();
            records.push_back(std::move(record));
        }
        if (!tank.m_listTest.empty()) {
            CArchiveRecord record = TankRecord(job, i, tank, source);
            record.m_kind = ERunKind::Test;
            record.m_samples = tank.m_listTest;
            record.m_reference = tank.m_listReference;
            record.m_strStatus = VerdictWord(judgement);
            record.m_thresholds = judge.Thresholds();
            record.m_dMeanRatio12k =
                MeanTestRatio(tank.m_listReference, tank.m_listTest, &CSample::m_dBand12k);
            record.m_dMeanRatio25k =
                MeanTestRatio(tank.m_listReference, tank.m_listTest, &CSample::m_dBand25k);
            records.push_back(std::move(record));
        }
    }
    return records;
}

CArchiveRecord RunRecord(ERunKind kind, std::time_t started, std::time_t ended,
                         const CSampleList& samples, const CSampleList& reference,
                         const CJudge& judge, const CArchiveBands& bands,
                         const CArchiveSource& source) {
    CArchiveRecord record;
    record.m_kind = kind;
    record.m_strStarted = ArchiveTime(started);
    record.m_strEnded = ArchiveTime(ended);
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
    const CJudge judge(record.m_thresholds);
    return record.m_kind == ERunKind::Test ? judge.Judge(record.m_reference, record.m_samples)
                                           : judge.JudgeReference(record.m_samples);
}

std::string StatusWordAgain(const CArchiveRecord& record) {
    const CJudgement judgement = JudgeAgain(record);
    return record.m_kind == ERunKind::Test ? VerdictWord(judgement) : ReferenceWord(judgement);
}

std::size_t RecordJob(CArchive& archive, const CJobData& job, const CTankArray& tanks,
                      const CEngineSettings& inForce, const CArchiveSource& source) {
    const std::vector<CArchiveRecord> records = JobRecords(job, tanks, inForce, source);
    if (!records.empty()) {
        archive.Save(records);
    }
    return records.size();
}

std::size_t RecordSession(CArchive& archive, const CJobSession& session,
                          const CEngineSettings& inForce, const CArchiveSource& source) {
    CJobData job = session.Job();
    // The key holds the absolute path, whatever the window was given.
    std::error_code ignored;
    job.m_strUserFile =
        std::filesystem::absolute(job.m_strUserFile, ignored).lexically_normal().string();
    return RecordJob(archive, job, session.Tanks(), inForce, source);
}

CImportResult ImportFolders(CArchive& archive, const std::vector<std::string>& folders,
                            const CEngineSettings& inForce, const CArchiveSource& source) {
    namespace fs = std::filesystem;
    CImportResult result;
    for (const std::string& folder : folders) {
        std::error_code error;
        fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                              error);
        if (error) {
            result.m_failures.push_back(folder + ": " + error.message());
            continue;
        }
        for (const fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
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
            const std::string path = fs::absolute(entry.path(), statusError).lexically_normal();
            CJobData job;
            CTankArray tanks;
            CCollectingReporter reporter;
            if (!LoadUserFile(path, job, tanks, reporter)) {
                result.m_failures.push_back(
                    path + ": " + (reporter.m_texts.empty() ? "not read" : reporter.m_texts[0]));
                continue;
            }
            for (const std::string& text : reporter.m_texts) {
                result.m_failures.push_back(path + ": " + text);
            }
            const std::vector<CArchiveRecord> records = JobRecords(job, tanks, inForce, source);
            std::vector<std::string> notes;
            for (const CArchiveRecord& record : records) {
                ArchiveTexts(record, &notes);
            }
            // A job text is the same in each of a job's records: said once.
            std::sort(notes.begin(), notes.end());
            notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
            for (const std::string& note : notes) {
                result.m_notes.push_back(path + ": " + note);
            }
            if (!records.empty()) {
                archive.Save(records);
            }
            ++result.m_nJobs;
            result.m_nRecords += static_cast<int>(records.size());
            int lastTank = 0;
            for (const CArchiveRecord& record : records) {
                if (record.m_nTank != lastTank) {
                    ++result.m_nTanks;
                    lastTank = record.m_nTank;
                }
            }
        }
    }
    return result;
}

}  // namespace zv
