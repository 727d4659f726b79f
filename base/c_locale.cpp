/*
 * Formats text and parses numbers against one C locale object created once per process, so the
 * output never depends on the user's locale. CCLocaleScope installs that object on the calling
 * thread with uselocale and restores the thread's previous locale when destroyed. FormatCV and
 * FPrintfC hold such a scope around the call. StrToDC instead hands the locale straight to
 * strtod_l.
 */
#include "c_locale.h"

#include <locale.h>
#include <clocale>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace zv {
namespace {

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c == static_cast<locale_t>(nullptr)) {
        throw std::runtime_error("cannot create the C locale");
    }
    return c;
}

}  // namespace

CCLocaleScope::CCLocaleScope() : m_previous(uselocale(CLocale())) {}

CCLocaleScope::~CCLocaleScope() {
    uselocale(static_cast<locale_t>(m_previous));
}

// args may be formatted twice when the text needs 256 bytes or more, so the first pass uses a
// copy; needed 300 allocates 301 bytes for the terminator, then trims back to 300.
std::string FormatCV(const char* format, va_list args) {
    CCLocaleScope c;
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) {
        return {};
    }
    if (static_cast<std::size_t>(needed) < sizeof small) {
        return std::string(small, static_cast<std::size_t>(needed));
    }
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(needed));
    return text;
}

std::string FormatC(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatCV(format, args);
    va_end(args);
    return text;
}

int FPrintfC(std::FILE* file, const char* format, ...) {
    CCLocaleScope c;
    va_list args;
    va_start(args, format);
    const int written = std::vfprintf(file, format, args);
    va_end(args);
    return written;
}

double StrToDC(const char* text, char** end) {
    return strtod_l(text, end, CLocale());
}

}  // namespace zv
