/*
 * Maps a tank's texts to the sixteen lines of its "cf" companion file. The reader fills the tank
 * fields from lines padded to sixteen, so a missing file gives empty texts. The writer passes each
 * text through SingleLine and writes all sixteen through the shared companion writer.
 */
#include "config_file.h"

#include <utility>
#include <vector>

#include "job/companion_io.h"
#include "job/tank_info.h"
#include "job/text_lines.h"

namespace zv {
namespace {

constexpr std::size_t kConfigLines = 16;

}  // namespace

bool ReadConfigFile(const std::string& path, CTankInfo& tank, CErrorReporter& reporter) {
    return ReadReporting(path, reporter, [&] {
        const std::vector<std::string> lines =
            CompanionLines(ReadCompanion(path, tank.m_strConfigFile), kConfigLines);
        tank.m_strDescription = lines[0];
        tank.m_strProductType = lines[1];
        tank.m_strCapacity = lines[2];
        tank.m_strLevel = lines[3];
        tank.m_strSpare1 = lines[4];
        tank.m_strSpare2 = lines[5];
        tank.m_strMaterial = lines[6];
        tank.m_strManufacturer = lines[7];
        tank.m_strSpare3 = lines[8];
        tank.m_strSpare4 = lines[9];
        // Line index 10 is skipped, so m_strSpare5 comes from the twelfth line; the writer puts an
        // empty string there to keep every later position in step.
        tank.m_strSpare5 = lines[11];
        tank.m_strSpare6 = lines[12];
        tank.m_strSpare7 = lines[13];
        tank.m_strSGU = lines[14];
        tank.m_strDiameter = lines[15];
    });
}

bool WriteConfigFile(const std::string& path, const CTankInfo& tank, CErrorReporter& reporter) {
    std::vector<std::string> lines = {
        tank.m_strDescription, tank.m_strProductType, tank.m_strCapacity, tank.m_strLevel,
        tank.m_strSpare1,      tank.m_strSpare2,      tank.m_strMaterial, tank.m_strManufacturer,
        tank.m_strSpare3,      tank.m_strSpare4,      std::string(),      tank.m_strSpare5,
        tank.m_strSpare6,      tank.m_strSpare7,      tank.m_strSGU,      tank.m_strDiameter,
    };
    for (std::string& line : lines) {
        // Each field owns exactly one line position, so every text goes through SingleLine before
        // the sixteen lines are written.
        line = SingleLine(std::move(line));
    }
    return WriteCompanionLines(path, lines, reporter);
}

}  // namespace zv
