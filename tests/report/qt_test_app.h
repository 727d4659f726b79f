// One application object for the report's GoogleTest programs (fonts and painting need it).
#pragma once

#include <QApplication>
#include <clocale>

namespace zv::test {

inline void EnsureQtApp() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "report_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        std::setlocale(LC_TIME, "C");
    }
}

}  // namespace zv::test
