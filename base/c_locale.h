// Text formatting and number conversion in the C locale, whatever the process locale is.
// Every job and capture file is written and read through these so that a comma-decimal
// user locale can never change a file's bytes or their meaning.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace zv {

// Switches the calling thread to the C locale for its lifetime.
class CCLocaleScope {
public:
    CCLocaleScope();
    ~CCLocaleScope();
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
    void* m_previous;
};

// printf-style formatting in the C locale.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatCV(const char* format, va_list args);

// fprintf in the C locale; returns what fprintf returns.
int FPrintfC(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// strtod in the C locale: leading blanks skipped, longest numeric prefix, 0.0 when none.
double StrToDC(const char* text, char** end = nullptr);

}  // namespace zv
