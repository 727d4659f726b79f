/*
 * Turns a raw job text into report text: DecodeJobText yields code points, each one XML 1.0
 * accepts is re-encoded as UTF-8, every other becomes kReplacementChar, and an over-long text is
 * cut with "..." appended.
 */
#include "report_text.h"

#include "base/job_text.h"

namespace zv {
namespace {

bool XmlAllows(char32_t code) {
    if (code < 0x20) {
        return code == 0x09 || code == 0x0A || code == 0x0D;
    }
    return code != 0xFFFE && code != 0xFFFF && code <= 0x10FFFF &&
           !(code >= 0xD800 && code <= 0xDFFF);
}

}  // namespace

std::string ReportText(std::string_view raw) {
    const std::u32string codes = DecodeJobText(raw);
    constexpr std::string_view kEllipsis = "...";
    const bool cut = codes.size() > kMaxReportTextChars;
    // The ellipsis counts toward the limit: 10001 characters keep 9997 of them plus "...", exactly
    // 10000.
    const std::size_t kept = cut ? kMaxReportTextChars - kEllipsis.size() : codes.size();
    std::string text;
    text.reserve(raw.size() + 16);
    for (std::size_t i = 0; i < kept; ++i) {
        if (XmlAllows(codes[i])) {
            AppendUtf8(codes[i], text);
        } else {
            text += kReplacementChar;
        }
    }
    if (cut) {
        text += kEllipsis;
    }
    return text;
}

}  // namespace zv
