#include "settings_file.h"

#include <cstdio>

namespace zv {
namespace {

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
    bool plain = true;
    for (char c : text) {
        plain = plain && (IsPlain(c) || c == '@');
    }
    if (plain) {
        return text;
    }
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

std::string ApplySettingChanges(const std::string& text,
                                const std::vector<CSettingChange>& changes) {
    // The store's own reader: names compare exactly and a trailing backslash continues a value.
    CIniDialect dialect;
    dialect.m_bContinuation = true;
    dialect.m_pfnEncode = &EncodeSettingValue;
    return ApplyIniChanges(text, changes, dialect);
}

}  // namespace zv
