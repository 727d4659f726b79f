/*
 * Turns setting values into the text the settings store expects after "Key=" and back again, and
 * reads a whole settings file into a map. EncodeSettingValue writes a value plainly or in quotes
 * with backslash escapes. DecodeSettingValue reverses that: it handles quotes, escapes,
 * comma-separated items, comments and leading @ marks. DecodeName undoes the percent encoding of
 * section and key names. Both directions share ReadDigits and AppendUtf8, and ApplySettingChanges
 * hands EncodeSettingValue to the line-preserving INI editor, so changed values read back as they
 * were saved.
 */
#include "settings_file.h"

#include <cstdio>

namespace zv {
namespace {

// The characters that can stand unquoted after "=". A blank, comma, semicolon, quote or backslash
// is not among them, so a value holding any of these gets quoted.
bool IsPlain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '+' || c == '/' || c == ':';
}

}  // namespace

std::string EncodeSettingValue(const std::string& value) {
    std::string text = value;
    if (!text.empty() && text.front() == '@') {
        // The store reads a leading @ as a type mark; @@ stands for the character itself.
        text.insert(text.begin(), '@');
    }
    // '@' also counts as plain, so "@x", once doubled to "@@x", is written without quotes.
    bool plain = true;
    for (char c : text) {
        plain = plain && (IsPlain(c) || c == '@');
    }
    if (plain) {
        return text;
    }
    // Inside quotes, blanks, commas and semicolons stand as they are. For example, a b;c is
    // written as "a b;c", and a"b as "a\"b".
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                // The cast to unsigned char keeps bytes of 0x80 and above out of this branch, so
                // UTF-8 text passes through unchanged inside the quotes.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\x%x", static_cast<unsigned>(c));
                    quoted += escape;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

namespace {

// Encodes a code point as one to three UTF-8 bytes. For example, 0xE9 becomes 0xC3 0xA9. Anything
// from 0x10000 up becomes '?'.
void AppendUtf8(std::string& text, unsigned long code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += '?';
    }
}

// Gives -1 for a character that is not a digit of the base: '8' in base 8, or 'g' in base 16.
int DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

// Digits of the base from i on, as many as stand there (at most limit): the code they give.
unsigned long ReadDigits(const std::string& text, std::size_t& i, int base, std::size_t limit) {
    unsigned long code = 0;
    // Advances i past every digit it uses, so the caller continues after the escape. Stopping at
    // the first non-digit leaves that character to be read normally.
    for (std::size_t n = 0; n < limit && i < text.size(); ++n, ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) {
            break;
        }
        // Masking after each digit keeps the code within 16 bits however many digits follow, so
        // AppendUtf8 never receives 0x10000 or more from here.
        code = (code * static_cast<unsigned long>(base) + static_cast<unsigned long>(digit)) &
               0xFFFF;
    }
    return code;
}

// A section or key name as written: %XX a byte, %UXXXX a character.
std::string DecodeName(const std::string& name) {
    std::string decoded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // "%U" needs four characters after it, and all four must be hex digits. For example,
        // "%U00E9" gives the two UTF-8 bytes of that character, and "%41" gives 'A'. A short or
        // malformed escape such as "%4" is kept literally.
        if (name[i] == '%' && i + 5 < name.size() + 1 && name[i + 1] == 'U') {
            std::size_t at = i + 2;
            const std::size_t start = at;
            const unsigned long code = ReadDigits(name, at, 16, 4);
            if (at - start == 4) {
                AppendUtf8(decoded, code);
                i = at - 1;
                continue;
            }
        } else if (name[i] == '%' && i + 2 < name.size() + 1) {
            std::size_t at = i + 1;
            const unsigned long code = ReadDigits(name, at, 16, 2);
            if (at - i == 3) {
                decoded += static_cast<char>(code);
                i = at - 1;
                continue;
            }
        }
        decoded += name[i];
    }
    return decoded;
}

}  // namespace

std::optional<std::string> DecodeSettingValue(const std::string& written) {
    std::vector<std::string> items;
    std::string current;
    std::string blanks;  // unquoted blanks, kept only when more of the item follows
    bool quoted = false;
    bool started = false;  // the item has begun (text or a quote)
    // For example, a, "b c" ; note gives the items "a" and "b c", joined as "a, b c". The blank
    // inside the quotes is kept, the blanks outside are dropped, and the unquoted ';' ends the
    // value.
    for (std::size_t i = 0; i < written.size();) {
        const char c = written[i];
        if (!quoted && c == ';') {
            break;
        }
        // The quote characters themselves never reach the value; each one only switches quoting on
        // or off.
        if (c == '"') {
            quoted = !quoted;
            current += blanks;
            blanks.clear();
            started = true;
            ++i;
            continue;
        }
        if (!quoted && c == ',') {
            items.push_back(current);
            current.clear();
            blanks.clear();
            started = false;
            ++i;
            continue;
        }
        // Unquoted blanks are held back and added only when more text of the item follows. This
        // drops blanks at either end of an unquoted item.
        if (!quoted && (c == ' ' || c == '\t')) {
            if (started) {
                blanks += c;
            }
            ++i;
            continue;
        }
        current += blanks;
        blanks.clear();
        started = true;
        // Escapes are read inside and outside quotes alike. A backslash that is the last character
        // is kept as a literal backslash.
        if (c != '\\' || i + 1 >= written.size()) {
            current += c;
            ++i;
            continue;
        }
        const char escaped = written[i + 1];
        i += 2;
        switch (escaped) {
            case 'a': current += '\a'; break;
            case 'b': current += '\b'; break;
            case 'f': current += '\f'; break;
            case 'n': current += '\n'; break;
            case 'r': current += '\r'; break;
            case 't': current += '\t'; break;
            case 'v': current += '\v'; break;
            case '\n': break;  // a value going on in the next line
            // Reads as many hex digits as follow, keeping only the low 16 bits. For example, \x41
            // gives 'A'.
            case 'x': AppendUtf8(current, ReadDigits(written, i, 16, written.size())); break;
            default:
                if (DigitValue(escaped, 8) >= 0) {
                    // Steps back so that the octal digit just read as the escape character becomes
                    // the first digit of the code. For example, \101 gives 'A'.
                    --i;
                    AppendUtf8(current, ReadDigits(written, i, 8, written.size()));
                } else {
                    current += escaped;
                }
        }
    }
    items.push_back(current);
    // A value of several items is joined as text, and the @ marks below are applied only to a
    // single item.
    if (items.size() > 1) {
        std::string joined;
        for (std::size_t i = 0; i < items.size(); ++i) {
            joined += (i == 0 ? "" : ", ") + items[i];
        }
        return joined;
    }
    std::string& text = items.front();
    if (text == "@Invalid()") {
        return std::nullopt;
    }
    if (text.rfind("@@", 0) == 0) {
        return text.substr(1);
    }
    // For example, "@ByteArray(xyz)" has 15 characters, so substr(11, 3) gives "xyz".
    if (text.rfind("@ByteArray(", 0) == 0 && text.back() == ')') {
        return text.substr(11, text.size() - 12);
    }
    return text;
}

std::map<std::pair<std::string, std::string>, std::string> ReadSettingValues(
    const std::string& text) {
    CIniDialect dialect;
    dialect.m_bContinuation = true;
    std::map<std::pair<std::string, std::string>, std::string> values;
    // Later entries override earlier ones for the same decoded names. An "@Invalid()" entry
    // removes any value set before it.
    for (const CIniEntry& entry : ReadIniEntries(text, dialect)) {
        const auto key = std::make_pair(DecodeName(entry.m_strSection), DecodeName(entry.m_strKey));
        if (std::optional<std::string> value = DecodeSettingValue(entry.m_strValue)) {
            values[key] = std::move(*value);
        } else {
            values.erase(key);
        }
    }
    return values;
}

std::string ApplySettingChanges(const std::string& text,
                                const std::vector<CSettingChange>& changes) {
    // The store's own reader: names compare exactly and a trailing backslash continues a value.
    CIniDialect dialect;
    dialect.m_bContinuation = true;
    // Every changed value goes through EncodeSettingValue, so DecodeSettingValue reads back
    // exactly the saved text.
    dialect.m_pfnEncode = &EncodeSettingValue;
    return ApplyIniChanges(text, changes, dialect);
}

}  // namespace zv
