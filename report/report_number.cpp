#include "report_number.h"

#include <cctype>
#include <optional>

#include "base/c_locale.h"
#include "base/path_helpers.h"
#include "report/report_contents.h"
#include "report/stored_date.h"

namespace zv {
namespace {

// A piece of the report number: letters, digits, '.', '-' and '_' as they are, every run of
// other characters as one '_', at most most characters, so that the number reads the same in a
// footer, a file name or a search.
std::string NumberPart(const std::string& text, std::size_t most) {
    std::string part;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool kept = u < 0x80 && (std::isalnum(u) != 0 || c == '.' || c == '-' || c == '_');
        if (kept) {
            part += c;
        } else if (part.empty() || part.back() != '_') {
            part += '_';
        }
        if (part.size() >= most) {
            break;
        }
    }
    return part.substr(0, most);
}

}  // namespace

std::string ReportNumber(const std::string& userFile, int tank, const CTankInfo& record,
                         const CEngineSettings& inForce) {
    constexpr std::size_t kMostJob = 40;
    constexpr std::size_t kMostStamp = 20;
    const std::string leaf = LeafOf(userFile);
    std::string job = NumberPart(leaf.substr(0, leaf.size() - ExtensionOf(leaf).size()), kMostJob);
    if (job.empty()) {
        job = "UNSAVED";
    }
    std::string date;
    std::string time;
    if (ReportStatesTestDate(record, inForce)) {
        date = NumberPart(record.m_strTestDate, kMostStamp);
        if (const std::optional<CStoredDate> parsed = ParseStoredDate(record.m_strTestDate)) {
            date = FormatC("%04d%02d%02d", parsed->m_nYear, parsed->m_nMonth, parsed->m_nDay);
        }
        time = NumberPart(record.m_strTestTime, kMostStamp);
        if (const std::optional<int> parsed = ParseStoredTime(record.m_strTestTime)) {
            time = FormatC("%04d", *parsed);
        }
    }
    return job + "-T" + std::to_string(tank + 1) + "-" + (date.empty() ? "NODATE" : date) + "-" +
           (time.empty() ? "NOTIME" : time);
}

}  // namespace zv
