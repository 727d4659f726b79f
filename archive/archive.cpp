/*
 * Helpers for archive records: the run-kind words, the site line and the folded key that matches
 * sites, the decoding of record texts, and a hash mark over a run's samples. CArchive's
 * PreviousTest, History and ListRuns each build a CArchiveQuery and call Search; PreviousTest and
 * History refuse a site whose key is empty. CArchiveConfig::Read places the archive file under the
 * data home and takes the URL from [Archive] Url.
 */
#include "archive.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "archive/archive_rows.h"
#include "archive/text_fold.h"
#include "base/c_locale.h"
#include "base/job_text.h"
#include "base/profile_reader.h"
#include "base/tester_files.h"
#include "job/run_identity.h"

namespace zv {

const char* RunKindWord(ERunKind kind) {
    // Any kind other than Test is written as "reference"; RunKindFromWord accepts exactly these
    // two words, with the same case.
    return kind == ERunKind::Test ? "test" : "reference";
}

std::optional<ERunKind> RunKindFromWord(const std::string& word) {
    if (word == "test") {
        return ERunKind::Test;
    }
    if (word == "reference") {
        return ERunKind::Reference;
    }
    return std::nullopt;
}

// Joins address, city and "state zip" with ", ", skipping empty parts: address "A", no city, state
// "S" and zip "Z" give "A, S Z".
std::string SiteLine(const CJobData& job) {
    std::string stateZip = job.m_strSiteState;
    if (!job.m_strSiteZip.empty()) {
        stateZip += (stateZip.empty() ? "" : " ") + job.m_strSiteZip;
    }
    std::string line;
    for (const std::string* part : std::initializer_list<const std::string*>{
             &job.m_strSiteAddress, &job.m_strSiteCity, &stateZip}) {
        if (!part->empty()) {
            line += (line.empty() ? "" : ", ") + *part;
        }
    }
    return line;
}

// After FoldCase, turns each run of blanks into one space, trims each comma-separated part and
// drops empty parts. " a  b ,, c" gives "a b, c", so lines differing only in spacing share a key.
std::string SiteKey(const std::string& siteLine) {
    const std::string folded = FoldCase(siteLine);
    std::string key;
    std::string part;
    auto endPart = [&key, &part] {
        while (!part.empty() && part.back() == ' ') {
            part.pop_back();
        }
        if (!part.empty()) {
            key += (key.empty() ? "" : ", ") + part;
        }
        part.clear();
    };
    for (const char c : folded) {
        if (c == ',') {
            endPart();
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!part.empty() && part.back() != ' ') {
                part += ' ';
            }
        } else {
            part += c;
        }
    }
    endPart();
    return key;
}

// Works on a copy, replacing each text with JobTextUtf8's result; when a replacement is reported,
// a note names the field with underscores shown as spaces, so "board_kind" reads "board kind".
CArchiveRecord ArchiveTexts(const CArchiveRecord& record, std::vector<std::string>* notes) {
    CArchiveRecord decoded = record;
    // name: the text's, spaced; the tank's own texts name the tank too.
    auto decode = [notes](std::string& text, std::string name) {
        bool replaced = false;
        text = JobTextUtf8(text, &replaced);
        if (replaced && notes != nullptr) {
            std::replace(name.begin(), name.end(), '_', ' ');
            notes->push_back("the " + name +
                             " held a NUL or a byte that is no character; the archive keeps "
                             "U+FFFD in its place");
        }
    };
    for (const CJobColumn& job : kJobColumns) {
        decode(decoded.m_job.*job.m_field, job.m_name);
    }
    decode(decoded.m_job.m_strUserFile, "user_file");
    // A tank number above zero joins the note's name, giving "description of tank 3" for tank 3.
    decode(decoded.m_strDescription, decoded.m_nTank > 0
                                         ? "description of tank " + std::to_string(decoded.m_nTank)
                                         : "description");
    decode(decoded.m_strStatus, "status");
    decode(decoded.m_strBoardKind, "board_kind");
    decode(decoded.m_strBoardDevice, "board_device");
    decode(decoded.m_strVersion, "program_version");
    return decoded;
}

std::optional<CArchiveRecord> CArchive::PreviousTest(const std::string& site, int tank,
                                                     const std::string& before,
                                                     const std::string& notRun) {
    // Without a site key, the tank number alone would match runs at every site.
    if (SiteKey(site).empty()) {
        return std::nullopt;
    }
    CArchiveQuery query;
    query.m_strSiteIs = site;
    query.m_tank = tank;
    query.m_kind = ERunKind::Test;
    query.m_strBefore = before;
    query.m_strNotRun = notRun;
    // A test a later one replaced (a cancelled run, a retest) said nothing that still holds.
    query.m_bCurrentOnly = true;
    // Newest first with a limit of one leaves only the latest matching current test.
    query.m_bNewestFirst = true;
    query.m_nLimit = 1;
    std::vector<CArchiveRecord> found = Search(query);
    if (found.empty()) {
        return std::nullopt;
    }
    return std::move(found.front());
}

std::string SamplesMark(const CSampleList& samples, const CSampleList& reference) {
    // FNV-1a over the texts the SQL archives keep the samples as, so that a mark made from a
    // record read whole is the one made from the kept texts.
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](const std::string& text) {
        for (const char c : text) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    };
    add(SamplesText(samples));
    // A separator between the two texts, so the same bytes split differently between samples and
    // reference hash from different input.
    add("\x1f");
    add(SamplesText(reference));
    // The 64-bit hash as sixteen zero-padded hex digits.
    return FormatC("%016llx", static_cast<unsigned long long>(hash));
}

// Each record comes back whole; the mark is taken before its sample lists are cleared, so listings
// stay small yet can still tell which runs hold the same samples.
std::vector<CArchiveListing> CArchive::ListRuns() {
    std::vector<CArchiveRecord> records = Search(CArchiveQuery{});
    std::vector<CArchiveListing> listing;
    listing.reserve(records.size());
    for (CArchiveRecord& record : records) {
        CArchiveListing run;
        run.m_strSamplesMark = SamplesMark(record.m_samples, record.m_reference);
        record.m_samples.clear();
        record.m_reference.clear();
        run.m_record = std::move(record);
        listing.push_back(std::move(run));
    }
    return listing;
}

std::vector<CArchiveRecord> CArchive::History(const std::string& site, int tank) {
    // Without a site every tank of that number would match.
    if (SiteKey(site).empty()) {
        return {};
    }
    CArchiveQuery query;
    query.m_strSiteIs = site;
    query.m_tank = tank;
    return Search(query);
}

std::string DataHome() {
    return DataHomeFolder();
}

std::string ArchiveFileIn(const std::string& dataHome) {
    return ArchiveFileUnder(dataHome);
}

// The file path is empty when no data home is found; the URL defaults to empty when [Archive] Url
// is absent.
CArchiveConfig CArchiveConfig::Read(const CProfileReader& profile) {
    CArchiveConfig config;
    const std::string home = DataHome();
    config.m_strFile = home.empty() ? std::string() : ArchiveFileIn(home);
    config.m_strUrl = profile.GetProfileString("Archive", "Url", "");
    return config;
}

}  // namespace zv
