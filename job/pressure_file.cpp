#include "pressure_file.h"

#include <vector>

#include "base/c_locale.h"
#include "job/companion_io.h"
#include "job/tank_info.h"

namespace zv {
namespace {

constexpr std::size_t kPressureLines = 16;

// A pressure as "%lf" writes it (six decimals) when that reads back as the same number, else with
// as many more decimals as it takes: a pressure comes back as it was typed.
std::string FormatPressure(double value) {
    for (int decimals = 6; decimals <= 17; ++decimals) {
        std::string text = FormatC("%.*f", decimals, value);
        if (StrToDC(text.c_str()) == value) {
            return text;
        }
    }
    return FormatC("%.17g", value);
}

}  // namespace

bool ReadPressureFile(const std::string& path, CTankInfo& tank, CErrorReporter& reporter) {
    return ReadReporting(path, reporter, [&] {
        const std::vector<std::string> lines =
            CompanionLines(ReadCompanion(path, tank.m_strPressureFile), kPressureLines);
        tank.m_dBeginBottlePressure = StrToDC(lines[0].c_str());
        tank.m_dEndBottlePressure = StrToDC(lines[1].c_str());
        tank.m_dBeginTankPressure = StrToDC(lines[2].c_str());
        tank.m_dEndTankPressure = StrToDC(lines[3].c_str());
    });
}

bool WritePressureFile(const std::string& path, const CTankInfo& tank, CErrorReporter& reporter) {
    std::vector<std::string> lines(kPressureLines);
    lines[0] = FormatPressure(tank.m_dBeginBottlePressure);
    lines[1] = FormatPressure(tank.m_dEndBottlePressure);
    lines[2] = FormatPressure(tank.m_dBeginTankPressure);
    lines[3] = FormatPressure(tank.m_dEndTankPressure);
    return WriteCompanionLines(path, lines, reporter);
}

}  // namespace zv
