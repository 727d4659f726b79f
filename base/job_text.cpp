/*
 * Turns a job text's raw bytes into code points by trying strict UTF-8 over the whole text and, at
 * the first malformed sequence, starting over with every byte read as Windows-1252, so one text is
 * never read half one way and half the other. JobTextUtf8 writes those code points back as UTF-8
 * with U+FFFD for each NUL, and reports whether anything was replaced.
 */
#include "job_text.h"

namespace zv {
namespace {

// Windows-1252 from 0x80 to 0x9F; 0 where the code page defines no character.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Returns false at the first malformed sequence, leaving out partly filled; Decode clears it
// before the fallback.
bool DecodeUtf8(std::string_view text, std::u32string& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // Leads 0xC0 and 0xC1 are left out because they can only start overlong two-byte
            // forms.
            length = 2;
            code = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is malformed.
        if (text.size() - i < static_cast<std::size_t>(length)) {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // least rejects overlong forms, such as E0 80 80 decoding to 0, which is below 0x800; ED
        // A0 80 decodes to 0xD800, a surrogate, and is rejected too.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        out.push_back(code);
        i += length;
    }
    return true;
}

// How many bytes had no character.
std::size_t DecodeCp1252(std::string_view text, std::u32string& out) {
    std::size_t undefined = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Only 0x80 to 0x9F go through the table; every other byte is taken as the code point of
        // the same number.
        if (byte >= 0x80 && byte < 0xA0) {
            const char32_t code = kCp1252High[byte - 0x80];
            undefined += code == 0 ? 1 : 0;
            out.push_back(code != 0 ? code : kReplacementCode);
        } else {
            out.push_back(byte);
        }
    }
    return undefined;
}

std::u32string Decode(std::string_view raw, std::size_t& undefined) {
    std::u32string codes;
    // Either decoding yields at most one code point per byte, so this reserve suffices.
    codes.reserve(raw.size());
    undefined = 0;
    if (!DecodeUtf8(raw, codes)) {
        codes.clear();
        undefined = DecodeCp1252(raw, codes);
    }
    return codes;
}

}  // namespace

std::u32string DecodeJobText(std::string_view raw) {
    std::size_t undefined = 0;
    return Decode(raw, undefined);
}

void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string JobTextUtf8(std::string_view raw, bool* replaced) {
    std::size_t undefined = 0;
    bool nul = false;
    std::string text;
    // This is only a hint: a code point from 0x80 up takes two or three output bytes.
    text.reserve(raw.size() + 8);
    for (char32_t code : Decode(raw, undefined)) {
        // A NUL is valid UTF-8 and passes decoding, so it is caught here; its U+FFFD takes three
        // bytes.
        if (code == 0) {
            code = kReplacementCode;
            nul = true;
        }
        AppendUtf8(code, text);
    }
    if (replaced != nullptr) {
        *replaced = nul || undefined > 0;
    }
    return text;
}

}  // namespace zv
