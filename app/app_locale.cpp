/*
 * Resets the C library's number and time formats to the "C" conventions.
 */
#include "app_locale.h"

#include <clocale>

namespace zv {

void RestoreCLocale() {
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
}

}  // namespace zv
