/*
 * Escapes job and archive texts for the published pages and formats their numbers. HtmlText and
 * JsString both pass the text through ReportText first, then escape it byte by byte, each in its
 * own target's rules. PageNumber writes numbers through FormatC.
 */
#include "html_text.h"

#include <cmath>

#include "base/c_locale.h"
#include "report/report_text.h"

namespace zv {

std::string HtmlText(std::string_view raw) {
    const std::string text = ReportText(raw);
    std::string html;
    html.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            case '\'':
                html += "&#39;";
                break;
            default:
                html += c;
        }
    }
    return html;
}

std::string JsString(std::string_view raw) {
    const std::string text = ReportText(raw);
    std::string js = "\"";
    js.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            js += '\\';
            js += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7f) {
            js += FormatC("\\u%04x", c);
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            // U+2028 and U+2029 end a line in older JavaScript.
            js += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            js += static_cast<char>(c);
        }
    }
    return js + "\"";
}

std::string PageNumber(double value, int decimals) {
    if (!std::isfinite(value)) {
        return {};
    }
    // Magnitudes from 1e15 up switch to %.6g, so a huge value does not print as a long run of
    // digits. For example, 2.5 with 1 decimal gives "2.5", and 3e20 gives "3e+20".
    return std::fabs(value) < 1e15 ? FormatC("%.*f", decimals, value) : FormatC("%.6g", value);
}

}  // namespace zv
