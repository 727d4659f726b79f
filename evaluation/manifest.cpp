/*
 * Reads a CSV manifest of reference and test recording pairs into CManifestCase entries. ParseCsv
 * splits the text into records with their starting line numbers, allowing quoted fields that span
 * lines. ParseManifest removes blank records, checks the header against the known columns, then
 * checks each record and resolves its paths against the manifest's folder. Every problem throws a
 * CManifestError carrying a line and a column. LoadManifest reads the file with a size cap and
 * throws parse errors again with the path in front. EscapedField makes manifest text printable as
 * a single tab-separated field.
 */
#include "manifest.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "base/bounded_file.h"
#include "base/c_locale.h"

namespace zv {

// The line and column are kept beside the message so LoadManifest can throw the error again at the
// same position.
CManifestError::CManifestError(long line, int column, const std::string& what)
    : std::runtime_error(what), m_nLine(line), m_nColumn(column) {}

namespace {

std::string Where(long line, int column) {
    std::string where = "line " + std::to_string(line);
    if (column > 0) {
        where += ", column " + std::to_string(column);
    }
    return where;
}

[[noreturn]] void Fail(long line, int column, const std::string& text) {
    throw CManifestError(line, column, Where(line, column) + ": " + text);
}

// The optional columns that hold a case's conditions; each is taken as written.
struct CConditionColumn {
    const char* name;
    std::string CManifestCase::*field;
};
// This table drives both the header check and the copy of condition values into each case, through
// member pointers.
const CConditionColumn kConditionColumns[] = {
    {"leak_size", &CManifestCase::m_strLeakSize}, {"label", &CManifestCase::m_strLabel},
    {"gain", &CManifestCase::m_strGain},          {"noise", &CManifestCase::m_strNoise},
    {"clipping", &CManifestCase::m_strClipping},  {"disturbance", &CManifestCase::m_strDisturbance},
};

// The whole text must parse to a finite number above zero. "2.5" passes. An empty text fails
// because end stays at the start; "2x" fails on the trailing text; "0" and non-finite results also
// fail.
bool PositiveNumber(const std::string& text) {
    char* end = nullptr;
    const double value = StrToDC(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && std::isfinite(value) && value > 0.0;
}

// An empty line parses as one empty field and counts as blank. A line of only commas has several
// fields and does not.
bool Blank(const CCsvRecord& record) {
    return record.m_fields.size() == 1 && record.m_fields.front().empty();
}

}  // namespace

// Both an empty value and the word none mean the condition is absent.
bool CManifestCase::Disturbed() const {
    return !m_strDisturbance.empty() && m_strDisturbance != "none";
}

bool CManifestCase::Clipped() const {
    return !m_strClipping.empty() && m_strClipping != "none";
}

// Backslash, tab, LF and CR become two-character escapes, and other control bytes and DEL become
// \xHH, so the result never breaks a line or a tab-separated field. The backslash is doubled so
// the escapes stay unambiguous. Bytes from 0x80 up pass through unchanged.
std::string EscapedField(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    escaped +=
                        FormatC("\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

// The line counter counts physical lines, including those inside quoted fields, so each record's
// m_nLine is the line where it starts.
std::vector<CCsvRecord> ParseCsv(std::string_view text) {
    std::vector<CCsvRecord> records;
    long line = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        CCsvRecord record;
        record.m_nLine = line;
        bool endOfRecord = false;
        while (!endOfRecord) {
            std::string field;
            const int column = static_cast<int>(record.m_fields.size()) + 1;
            if (i < n && text[i] == '"') {
                const long opened = line;
                ++i;
                for (;;) {
                    if (i >= n) {
                        // An unclosed quote is reported at the line where it opened, not at the
                        // end of the text.
                        Fail(opened, column, "a quoted field is not closed");
                    }
                    const char c = text[i++];
                    if (c == '"') {
                        // Inside a quoted field a doubled quote becomes one quote, and a single
                        // quote ends the field.
                        if (i < n && text[i] == '"') {
                            field += '"';
                            ++i;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n') {
                        ++line;
                    }
                    field += c;
                }
                // After a closing quote only a comma, LF, CRLF or the end of the text may follow;
                // a lone CR counts as text there.
                if (i < n && text[i] != ',' && text[i] != '\n' &&
                    !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
                    Fail(line, column, "text follows the closing quote of a field");
                }
            } else {
                // An unquoted field ends at a comma, LF or CRLF. A lone CR stays in the field.
                while (i < n && text[i] != ',' && text[i] != '\n' &&
                       !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
                    if (text[i] == '"') {
                        Fail(line, column, "a quote inside a field that does not begin with one");
                    }
                    field += text[i++];
                }
            }
            record.m_fields.push_back(std::move(field));
            // The text ending after a field closes the record, and a final line break adds no
            // empty record. "a,b\n" gives one record [a, b], and "a," gives [a, ""].
            if (i >= n) {
                endOfRecord = true;
            } else if (text[i] == ',') {
                ++i;
            } else {
                i += text[i] == '\r' ? 2 : 1;
                ++line;
                endOfRecord = true;
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<CManifestCase> ParseManifest(std::string_view text, const std::string& folder) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);  // the byte-order mark spreadsheets put in front of UTF-8
    }
    std::vector<CCsvRecord> records = ParseCsv(text);
    // Blank records are removed before the header is taken, so the header is the first non-blank
    // line, and blank lines between cases are allowed.
    records.erase(std::remove_if(records.begin(), records.end(), Blank), records.end());
    if (records.empty()) {
        Fail(1, 0, "the manifest is empty; its first line names the columns reference,test,truth");
    }
    const CCsvRecord& header = records.front();
    std::map<std::string, std::size_t> columns;
    auto known = [](const std::string& name) {
        return name == "reference" || name == "test" || name == "truth" ||
               std::any_of(std::begin(kConditionColumns), std::end(kConditionColumns),
                           [&name](const CConditionColumn& c) { return name == c.name; });
    };
    for (std::size_t c = 0; c < header.m_fields.size(); ++c) {
        const std::string& name = header.m_fields[c];
        const int column = static_cast<int>(c) + 1;
        if (!known(name)) {
            Fail(header.m_nLine, column,
                 "unknown column \"" + EscapedField(name) +
                     "\"; the columns are reference, test, truth, leak_size, label, gain, "
                     "noise, clipping and disturbance");
        }
        // emplace fails when the name is already in the map, which catches a column named twice.
        if (!columns.emplace(name, c).second) {
            Fail(header.m_nLine, column,
                 "the column \"" + EscapedField(name) + "\" is named twice");
        }
    }
    for (const char* required : {"reference", "test", "truth"}) {
        if (!columns.count(required)) {
            Fail(header.m_nLine, 0, std::string("the header has no column \"") + required + "\"");
        }
    }
    const std::filesystem::path base(folder);
    // Relative paths are joined to the manifest's folder and normalised by text alone, without
    // touching the filesystem. Absolute paths are only normalised.
    auto resolve = [&base](const std::string& path) {
        const std::filesystem::path p(path);
        return (p.is_absolute() ? p : base / p).lexically_normal().string();
    };
    std::vector<CManifestCase> cases;
    // Record 0 is the header. Every later record must have exactly as many fields as the header.
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CCsvRecord& record = records[r];
        if (record.m_fields.size() != header.m_fields.size()) {
            Fail(record.m_nLine, 0,
                 "the record has " + std::to_string(record.m_fields.size()) +
                     " fields, the header " + std::to_string(header.m_fields.size()));
        }
        auto field = [&](const char* name) -> const std::string& {
            return record.m_fields[columns.at(name)];
        };
        auto column = [&](const char* name) { return static_cast<int>(columns.at(name)) + 1; };
        // A NUL would end the text wherever it is passed on as a C string: a path would name
        // another file.
        for (std::size_t c = 0; c < record.m_fields.size(); ++c) {
            if (record.m_fields[c].find('\0') != std::string::npos) {
                Fail(record.m_nLine, static_cast<int>(c) + 1, "the field holds a NUL byte");
            }
        }
        CManifestCase entry;
        entry.m_nLine = record.m_nLine;
        for (const char* name : {"reference", "test"}) {
            if (field(name).empty()) {
                Fail(record.m_nLine, column(name), std::string("the ") + name + " path is empty");
            }
        }
        entry.m_strReference = resolve(field("reference"));
        entry.m_strTest = resolve(field("test"));
        const std::string& truth = field("truth");
        // Truth is compared case-sensitively, and only "tight" or "leak" is accepted. m_bLeak
        // keeps its default for tight.
        if (truth == "leak") {
            entry.m_bLeak = true;
        } else if (truth != "tight") {
            Fail(record.m_nLine, column("truth"),
                 "truth is \"" + EscapedField(truth) + "\"; it is tight or leak");
        }
        // Condition columns absent from the header leave their fields empty.
        for (const CConditionColumn& condition : kConditionColumns) {
            if (columns.count(condition.name)) {
                entry.*condition.field = field(condition.name);
            }
        }
        // Gain is checked only when given. An empty gain is accepted as no value.
        if (!entry.m_strGain.empty() && !PositiveNumber(entry.m_strGain)) {
            Fail(record.m_nLine, column("gain"),
                 "gain is \"" + EscapedField(entry.m_strGain) + "\"; it is a number above 0");
        }
        cases.push_back(std::move(entry));
    }
    return cases;
}

std::vector<CManifestCase> LoadManifest(const std::string& path) {
    const CFileReadResult read = ReadRegularFile(path, kMaxManifestBytes);
    if (!read.Ok()) {
        throw CManifestError(0, 0, path + ": " + read.Reason(kMaxManifestBytes));
    }
    // A path with no folder part gives an empty parent, so relative paths are resolved against
    // ".".
    const std::string folder = std::filesystem::path(path).parent_path().string();
    try {
        return ParseManifest(read.m_strText, folder.empty() ? "." : folder);
    } catch (const CManifestError& e) {
        throw CManifestError(e.m_nLine, e.m_nColumn, path + ": " + e.what());
    }
}

}  // namespace zv
