// One archived run as the office's website shows it. The pages are made from this row alone, so
// that what the archive keeps can change in one place: PublishRunFromRecord.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "archive/archive.h"

namespace zv {

struct CPublishRun {
    // Known to the site by this id alone: it names the run's record file and its links. Only
    // letters, digits and '-'.
    std::string m_strRunId;
    std::string m_strTester;  // the tester that recorded it; empty when not known
    bool m_bSuperseded = false;
    ERunKind m_kind = ERunKind::Reference;
    std::string m_strStarted;  // "YYYY-MM-DDTHH:MM:SS", local time
    // The judgement unit's word, judged again from the archived samples and thresholds.
    std::string m_strStatus;
    double m_dMeanRatio12k = std::numeric_limits<double>::quiet_NaN();
    double m_dMeanRatio25k = std::numeric_limits<double>::quiet_NaN();
    // Where it belongs: the site line as the job gave it and the tank's number (0: no job).
    std::string m_strCustomer;
    std::string m_strSite;
    int m_nTank = 0;
    std::string m_strDescription;
    // Why no record can be printed of it; empty when one can (tests only).
    std::string m_strNoRecord;
    // Changes whenever anything its record or its row shows changes.
    std::uint64_t m_nFingerprint = 0;
};

// The row of an archived run. A run id that is no plain id is replaced by one made from the
// run's natural key, so that no archived text ever reaches a file name or a link.
CPublishRun PublishRunFromRecord(const CArchiveRecord& record);

// What a publish made of a run read whole, kept in the site's list so that the next publish
// reads the run whole again only when its listing changed.
struct CRunJudged {
    std::uint64_t m_nListingMark = 0;  // ListingMark of the run it was made of
    std::string m_strStatus;
    std::string m_strNoRecord;
    std::uint64_t m_nFingerprint = 0;

    bool operator==(const CRunJudged&) const = default;
};

// Changes whenever anything of the run changes: every field of its listing and the mark of its
// samples (CArchiveListing).
std::uint64_t ListingMark(const CArchiveRecord& head, const std::string& samplesMark);
// What is kept of run, made of its record read whole, whose listing had listingMark.
CRunJudged RunJudged(const CPublishRun& run, std::uint64_t listingMark);
// The row of a run from its listing (head: the record without samples) and what was made of it
// when it was last read whole.
CPublishRun PublishRunFromListing(const CArchiveRecord& head, const CRunJudged& judged);

// Why a test's record cannot be printed from what the archive keeps; empty when it can. A
// reference has no record of its own.
std::string NoRecordReason(const CArchiveRecord& record);

// Whether text may stand in a file name and a link: 1 to 64 letters, digits and '-'.
bool IsPlainId(const std::string& text);

// FNV-1a, 64 bits: the site's ids of texts and its fingerprints of contents.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t seed = 14695981039346656037ull);
// Sixteen lower-case hex digits.
std::string HexId(std::uint64_t value);

}  // namespace zv
