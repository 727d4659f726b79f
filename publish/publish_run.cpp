/*
 * Turns archive records into CPublishRun rows for the published site, with stable ids and change
 * hashes. CFingerprint hashes every field a run's row or record shows, so changing any of them
 * changes m_nFingerprint. PublishRunFromRecord builds a run from a full record and judges its
 * status and whether it can have a record. ListingMark and RunJudged keep that judgement against a
 * hash of a listing head, and PublishRunFromListing rebuilds the run from such a head and the kept
 * judgement.
 */
#include "publish_run.h"

#include <cstring>

#include "archive/archive_feed.h"
#include "base/c_locale.h"
#include "job/judgement.h"
#include "job/run_identity.h"
#include "report/report_data.h"

namespace zv {
namespace {

// Every field the run's row or its record shows, each ended so that no two runs run together.
class CFingerprint {
public:
    // A 0x1f byte follows each text, so "ab" then "c" hashes differently from "a" then "bc".
    void Add(std::string_view text) {
        m_nHash = Fnv1a(text, m_nHash);
        m_nHash = Fnv1a(std::string_view("\x1f", 1), m_nHash);
    }
    // Hashes the raw bytes of the double, so any change in its bits changes the fingerprint; 0.0
    // and -0.0 differ.
    void Add(double value) {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        Add(std::string_view(bytes, sizeof bytes));
    }
    void Add(long long value) { Add(std::to_string(value)); }
    // The count goes first, so sample lists of different lengths cannot give the same byte stream.
    // Only the two band values of each sample are hashed.
    void Add(const CSampleList& samples) {
        Add(static_cast<long long>(samples.size()));
        for (const CSample& sample : samples) {
            Add(sample.m_dBand12k);
            Add(sample.m_dBand25k);
        }
    }
    std::uint64_t Value() const { return m_nHash; }

private:
    // Fnv1a of the empty text returns its seed unchanged, so every fingerprint starts from the
    // default seed.
    std::uint64_t m_nHash = Fnv1a("");
};

// status is a parameter: PublishRunFromRecord passes the re-judged status, while ListingMark
// passes the head's stored one.
std::uint64_t FingerprintOf(const CArchiveRecord& record, const std::string& status) {
    CFingerprint print;
    const CJobData& job = record.m_job;
    // The order of this list is part of the hash. Reordering or extending it changes every
    // fingerprint computed afterwards, so earlier stored values stop matching.
    for (const std::string* text :
         {&job.m_strUserFile, &job.m_strJobAssignment, &job.m_strCustName, &job.m_strCustAddress,
          &job.m_strCustCity, &job.m_strCustState, &job.m_strCustZip, &job.m_strCustPhone,
          &job.m_strContName, &job.m_strContAddress, &job.m_strContCity, &job.m_strContState,
          &job.m_strContZip, &job.m_strContPhone, &job.m_strOperator, &job.m_strCertification,
          &job.m_strExpiration, &job.m_strSiteAddress, &job.m_strSiteCity, &job.m_strSiteState,
          &job.m_strSiteZip, &record.m_strDescription, &record.m_strStarted, &record.m_strEnded,
          &status, &record.m_strBoardKind, &record.m_strBoardDevice, &record.m_strVersion}) {
        print.Add(*text);
    }
    print.Add(static_cast<long long>(record.m_nTank));
    print.Add(RunKindWord(record.m_kind));
    for (const double value : {record.m_dBeginBottlePressure, record.m_dEndBottlePressure,
                               record.m_dBeginTankPressure, record.m_dEndTankPressure,
                               record.m_dMeanRatio12k, record.m_dMeanRatio25k}) {
        print.Add(value);
    }
    const CJudgementThresholds& t = record.m_thresholds;
    for (const double value : {t.m_dLow, t.m_dHigh, t.m_dVar, t.m_dLeak}) {
        print.Add(value);
    }
    for (const long long value : {t.m_nMax, t.m_nReferencePoints, t.m_nPoints}) {
        print.Add(value);
    }
    print.Add(record.m_samples);
    print.Add(record.m_reference);
    return print.Value();
}

}  // namespace

// Each byte is XORed in and then multiplied, with 64-bit wraparound. Passing an earlier result as
// the seed gives the same hash as hashing the joined bytes.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t hash = seed;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Always 16 lowercase hex digits, zero-padded; for example, 255 gives "00000000000000ff".
std::string HexId(std::uint64_t value) {
    return FormatC("%016llx", static_cast<unsigned long long>(value));
}

// Only 1 to 64 ASCII letters, digits and '-', so the text can contain no slash, dot or space.
bool IsPlainId(const std::string& text) {
    if (text.empty() || text.size() > 64) {
        return false;
    }
    for (const char c : text) {
        const bool plain =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// The checks are tried in this order, and the first that fails gives the reason; the empty text
// means the test can have a record.
std::string NoRecordReason(const CArchiveRecord& record) {
    if (record.m_kind != ERunKind::Test) {
        return "a reference has no record of its own";
    }
    if (record.m_reference.empty()) {
        return "the archive keeps no reference samples for this test";
    }
    if (record.m_samples.empty()) {
        return "the archive keeps no test samples for this test";
    }
    if (record.m_reference.size() > kMaxReportSamples || record.m_samples.size() > kMaxReportSamples) {
        return "it holds more samples than a record is made of";
    }
    const CJudge judge(record.m_thresholds);
    if (!judge.Usable()) {
        return "its archived thresholds cannot judge it: " + judge.Problems().front();
    }
    return {};
}

namespace {

// The row's fields that the record gives as it stands.
CPublishRun RunHead(const CArchiveRecord& record) {
    CPublishRun run;
    // The run's own id names its record's page; a run that came without a well-formed one (a
    // server's row is not ours to trust as a file name) gets one made of what it is.
    if (IsRunId(record.m_strRunId)) {
        run.m_strRunId = record.m_strRunId;
    } else {
        // The fallback id hashes the user file, tank, kind and start, joined by NUL bytes so
        // fields cannot shift into one another. The same run therefore gets the same id on each
        // publish.
        const std::string key = record.m_job.m_strUserFile + '\0' +
                                std::to_string(record.m_nTank) + '\0' +
                                RunKindWord(record.m_kind) + '\0' + record.m_strStarted;
        run.m_strRunId = HexId(Fnv1a(key));
    }
    // A tester that is not a well-formed id is left empty instead of kept.
    if (IsRunId(record.m_strTester)) {
        run.m_strTester = record.m_strTester;
    }
    run.m_bSuperseded = record.m_bSuperseded;
    run.m_kind = record.m_kind;
    run.m_strStarted = record.m_strStarted;
    run.m_dMeanRatio12k = record.m_dMeanRatio12k;
    run.m_dMeanRatio25k = record.m_dMeanRatio25k;
    run.m_strCustomer = record.m_job.m_strCustName;
    run.m_strSite = SiteLine(record.m_job);
    run.m_nTank = record.m_nTank;
    run.m_strDescription = record.m_strDescription;
    return run;
}

}  // namespace

CPublishRun PublishRunFromRecord(const CArchiveRecord& record) {
    CPublishRun run = RunHead(record);
    // The status is worked out again from the record rather than copied, and the same word goes
    // into both the row and the fingerprint.
    run.m_strStatus = StatusWordAgain(record);
    // Only tests get a no-record reason; for references it stays empty.
    if (record.m_kind == ERunKind::Test) {
        run.m_strNoRecord = NoRecordReason(record);
    }
    run.m_nFingerprint = FingerprintOf(record, run.m_strStatus);
    return run;
}

std::uint64_t ListingMark(const CArchiveRecord& head, const std::string& samplesMark) {
    CFingerprint print;
    // The head's fingerprint, taken with its stored status, is folded in together with the ids,
    // the replacement link, the samples mark, the superseded flag and the band layout, so a change
    // to any of them changes the mark.
    print.Add(static_cast<long long>(FingerprintOf(head, head.m_strStatus)));
    for (const std::string* text :
         {&head.m_strRunId, &head.m_strTester, &head.m_strReplaces, &samplesMark}) {
        print.Add(*text);
    }
    print.Add(static_cast<long long>(head.m_bSuperseded));
    // A head without bands adds nothing for them.
    if (head.m_bands) {
        for (const int value : {head.m_bands->m_nFirst12k, head.m_bands->m_nWidth12k,
                                head.m_bands->m_nFirst25k, head.m_bands->m_nWidth25k}) {
            print.Add(static_cast<long long>(value));
        }
    }
    return print.Value();
}

// Packs what PublishRunFromRecord judged, keyed by the listing mark, for PublishRunFromListing to
// reuse.
CRunJudged RunJudged(const CPublishRun& run, std::uint64_t listingMark) {
    return {listingMark, run.m_strStatus, run.m_strNoRecord, run.m_nFingerprint};
}

// Rebuilds the row's own fields from the head, and takes the status, the no-record reason and the
// fingerprint from judged without recomputing them.
CPublishRun PublishRunFromListing(const CArchiveRecord& head, const CRunJudged& judged) {
    CPublishRun run = RunHead(head);
    run.m_strStatus = judged.m_strStatus;
    run.m_strNoRecord = judged.m_strNoRecord;
    run.m_nFingerprint = judged.m_nFingerprint;
    return run;
}

}  // namespace zv
