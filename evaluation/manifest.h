// The manifest of a labelled test set: CSV (RFC 4180) with a header row naming the columns
// reference, test and truth, and optionally leak_size, label and the conditions of the case
// (gain, noise, clipping, disturbance), in any order. Each further record is one case: a
// reference recording and a test recording of one tank, and whether the tank was tight or had
// a leak.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// A manifest larger than this is refused before it is read.
constexpr std::size_t kMaxManifestBytes = std::size_t{16} << 20;

struct CManifestCase {
    long m_nLine = 0;            // the manifest line its record starts on (the header is line 1)
    std::string m_strReference;  // paths as resolved against the manifest's folder
    std::string m_strTest;
    bool m_bLeak = false;       // truth: leak, else tight
    std::string m_strLeakSize;  // as written; empty when not given
    std::string m_strLabel;
    // The conditions, as written; empty when not given. A gain that is given is a positive
    // number, so the case has a gain band.
    std::string m_strGain;
    std::string m_strNoise;
    std::string m_strClipping;     // "none" or empty: not clipped
    std::string m_strDisturbance;  // "none" or empty: undisturbed

    bool Disturbed() const;
    bool Clipped() const;
};

// A manifest that cannot be used, with where: line (from 1) and column (from 1; 0 when the
// whole line or file is meant).
class CManifestError : public std::runtime_error {
public:
    CManifestError(long line, int column, const std::string& what);
    long m_nLine;
    int m_nColumn;
};

// The records of CSV text: fields split at commas, quoted fields holding commas, line breaks
// and doubled quotes; CRLF or LF line ends. Each record with the line it starts on. Throws
// CManifestError for a quote inside an unquoted field, text after a closing quote, or a quoted
// field left open.
struct CCsvRecord {
    long m_nLine = 0;
    std::vector<std::string> m_fields;
};
std::vector<CCsvRecord> ParseCsv(std::string_view text);

// The cases of manifest text; paths are taken relative to folder unless absolute. Blank lines
// are skipped. Throws CManifestError for a missing or repeated column, an unknown column, a
// record with another number of fields than the header, a field holding a NUL byte, an empty
// path, a truth other than tight or leak, or a gain that is not a positive number.
std::vector<CManifestCase> ParseManifest(std::string_view text, const std::string& folder);

// A field as a printed line shows it, so that it stays one field of one line: a backslash, a
// tab, a line feed and a carriage return become \\, \t, \n and \r, and any other control
// byte \xHH.
std::string EscapedField(std::string_view text);

// Reads a manifest file (regular files only, without blocking, at most kMaxManifestBytes) and
// parses it. Throws CManifestError naming the file (line 0) when it cannot be read.
std::vector<CManifestCase> LoadManifest(const std::string& path);

}  // namespace zv
