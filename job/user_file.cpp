/*
 * Loads, saves and starts a job: a user file of 31 lines, optionally followed by nine exact
 * city-state-zip parts, plus three companion files per tank. LoadUserFile builds a copy of the job
 * and a fresh tank array and assigns them only at the end, so a user file that cannot be read
 * leaves both untouched. SaveUserFile opens the user file first, then names, identifies and writes
 * each tank's companions, and writes the user file's lines last. LoadJobForCommand wraps loading
 * for the command line, collecting reports instead of showing them.
 */
#include "user_file.h"

#include <array>
#include <new>
#include <vector>

#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "job/city_state_zip.h"
#include "job/companion_name.h"
#include "job/config_file.h"
#include "job/error_reporter.h"
#include "job/mirror_file.h"
#include "job/pressure_file.h"
#include "job/run_identity.h"
#include "job/sample_file.h"
#include "job/text_lines.h"

namespace zv {
namespace {

constexpr std::size_t kUserFileLines = 31;
// After the 31 lines, when one of the three city-state-zip lines would not parse back as
// entered, the nine parts are kept one per line (customer, contractor, site; city, state, zip
// each). Readers of the 31 lines ignore them.
constexpr std::size_t kExactPartsLine = 31;
constexpr std::size_t kExactPartsLines = 9;
// The joined lines of the customer, the contractor and the site, in the order CityStateZipFields
// returns.
constexpr std::size_t kCityStateZipLines[3] = {3, 7, 13};
// The name groups start four lines apart (15, 19, 23, 27), so each group has room for one name per
// tank for up to four tanks.
constexpr std::size_t kConfigLine = 15;
constexpr std::size_t kReservedLine = 19;
constexpr std::size_t kSampleLine = 23;
constexpr std::size_t kPressureLine = 27;

// Points into a single CJobData and is valid only while that object lives.
struct CCityStateZip {
    std::string* city;
    std::string* state;
    std::string* zip;
};

std::array<CCityStateZip, 3> CityStateZipFields(CJobData& job) {
    return {{{&job.m_strCustCity, &job.m_strCustState, &job.m_strCustZip},
             {&job.m_strContCity, &job.m_strContState, &job.m_strContZip},
             {&job.m_strSiteCity, &job.m_strSiteState, &job.m_strSiteZip}}};
}

// A name that is empty, as a padded missing line is, is derived from path; index counts tanks from
// 0.
void FillDerivedNames(const std::string& path, CTankInfo& tank, int index) {
    if (tank.m_strConfigFile.empty()) {
        tank.m_strConfigFile = CompanionName(path, "cf", index);
    }
    if (tank.m_strSampleFile.empty()) {
        tank.m_strSampleFile = CompanionName(path, "ul", index);
    }
    if (tank.m_strReservedFile.empty()) {
        tank.m_strReservedFile = CompanionName(path, "dl", index);
    }
    if (tank.m_strPressureFile.empty()) {
        tank.m_strPressureFile = CompanionName(path, "pr", index);
    }
}

}  // namespace

CContractorDefaults CContractorDefaults::Read(const CProfileReader& profile) {
    const std::string section = "Contractor";
    CContractorDefaults defaults;
    defaults.m_strName = profile.GetProfileString(section, "Name", "");
    defaults.m_strAddress = profile.GetProfileString(section, "Address", "");
    defaults.m_strCity = profile.GetProfileString(section, "City", "");
    defaults.m_strState = profile.GetProfileString(section, "State", "");
    defaults.m_strZip = profile.GetProfileString(section, "Zip", "");
    defaults.m_strTelephone = profile.GetProfileString(section, "Telephone", "");
    defaults.m_strOperator = profile.GetProfileString(section, "Operator", "");
    defaults.m_strCertificate = profile.GetProfileString(section, "Certificate", "");
    defaults.m_strExpiration = profile.GetProfileString(section, "Expiration", "");
    return defaults;
}

// Only the first 40 lines count: extra lines are ignored and missing ones read as empty.
bool LoadUserFile(const std::string& path, CJobData& job, CTankArray& tanks,
                  CErrorReporter& reporter, std::time_t now) {
    std::vector<std::string> lines;
    try {
        lines =
            FirstTextLines(ReadJobFile(path, ELinks::follow), kExactPartsLine + kExactPartsLines);
    } catch (const CException& error) {
        reporter.ReportException(error);
        return false;
    }

    // A copy of job, so fields the file does not hold keep their values.
    CJobData loaded = job;
    loaded.m_strUserFile = path;
    loaded.m_strJobAssignment = lines[1];
    loaded.m_strCustName = lines[14];
    loaded.m_strCustAddress = lines[2];
    ParseCityStateZip(lines[3], loaded.m_strCustCity, loaded.m_strCustState, loaded.m_strCustZip);
    loaded.m_strCustPhone = lines[4];
    loaded.m_strContName = lines[5];
    loaded.m_strContAddress = lines[6];
    ParseCityStateZip(lines[7], loaded.m_strContCity, loaded.m_strContState, loaded.m_strContZip);
    loaded.m_strContPhone = lines[8];
    loaded.m_strOperator = lines[9];
    loaded.m_strCertification = lines[10];
    loaded.m_strExpiration = lines[11];
    loaded.m_strSiteAddress = lines[12];
    ParseCityStateZip(lines[13], loaded.m_strSiteCity, loaded.m_strSiteState, loaded.m_strSiteZip);
    // The parts as entered, where the file keeps them and they still make up the joined line
    // (a line edited since by hand is taken as it reads).
    const auto fields = CityStateZipFields(loaded);
    // The exact parts replace those parsed from the joined line only when they format back to that
    // very line.
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::size_t at = kExactPartsLine + 3 * k;
        if (FormatCityStateZip(lines[at], lines[at + 1], lines[at + 2]) ==
            lines[kCityStateZipLines[k]]) {
            *fields[k].city = lines[at];
            *fields[k].state = lines[at + 1];
            *fields[k].zip = lines[at + 2];
        }
    }

    CTankArray fresh;
    for (int i = 0; i < kTankCount; ++i) {
        CTankInfo& tank = fresh[static_cast<std::size_t>(i)];
        // Each tank starts as a new record stamped with now before its companion files are read.
        tank = CTankInfo(now);
        const auto at = static_cast<std::size_t>(i);
        tank.m_strConfigFile = lines[kConfigLine + at];
        tank.m_strSampleFile = lines[kSampleLine + at];
        tank.m_strReservedFile = lines[kReservedLine + at];
        tank.m_strPressureFile = lines[kPressureLine + at];
        FillDerivedNames(path, tank, i);
        // A tank whose files are missing or unreadable keeps what was read before the problem;
        // each failure has been reported.
        ReadConfigFile(CompanionPath(path, "cf", i), tank, reporter);
        ReadSampleFile(CompanionPath(path, "ul", i), tank, reporter);
        ReadPressureFile(CompanionPath(path, "pr", i), tank, reporter);
        // Runs of a job written before runs had ids get the ids their samples derive, here and
        // in the archive alike.
        IdentifyRuns(tank, i + 1);
    }

    // A companion that failed to read does not fail the load; only the user file's own read does.
    job = std::move(loaded);
    tanks = std::move(fresh);
    return true;
}

// tanks is updated in place: missing companion names are filled in and runs are identified before
// writing.
bool SaveUserFile(const std::string& path, const CJobData& job, CTankArray& tanks,
                  CErrorReporter& reporter) {
    CMirrorFile file;
    try {
        file.Open(path, CMirrorFile::Mode::write);
    } catch (const CException& error) {
        reporter.ReportException(error);
        return false;
    }

    // The copy lets line breaks become spaces without altering the caller's job.
    CJobData stored = job;
    for (std::string* text :
         {&stored.m_strJobAssignment, &stored.m_strCustAddress,   &stored.m_strCustCity,
          &stored.m_strCustState,     &stored.m_strCustZip,       &stored.m_strCustPhone,
          &stored.m_strContName,      &stored.m_strContAddress,   &stored.m_strContCity,
          &stored.m_strContState,     &stored.m_strContZip,       &stored.m_strContPhone,
          &stored.m_strOperator,      &stored.m_strCertification, &stored.m_strExpiration,
          &stored.m_strSiteAddress,   &stored.m_strSiteCity,      &stored.m_strSiteState,
          &stored.m_strSiteZip,       &stored.m_strCustName}) {
        *text = SingleLine(std::move(*text));
    }
    std::vector<std::string> lines(kUserFileLines);
    lines[1] = stored.m_strJobAssignment;
    lines[2] = stored.m_strCustAddress;
    lines[4] = stored.m_strCustPhone;
    lines[5] = stored.m_strContName;
    lines[6] = stored.m_strContAddress;
    lines[8] = stored.m_strContPhone;
    lines[9] = stored.m_strOperator;
    lines[10] = stored.m_strCertification;
    lines[11] = stored.m_strExpiration;
    lines[12] = stored.m_strSiteAddress;
    lines[14] = stored.m_strCustName;
    bool exactPartsNeeded = false;
    const auto fields = CityStateZipFields(stored);
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const CCityStateZip& part = fields[k];
        lines[kCityStateZipLines[k]] = FormatCityStateZip(*part.city, *part.state, *part.zip);
        // When any one group would not parse back as entered, all nine parts are appended.
        exactPartsNeeded |= !CityStateZipRoundTrips(*part.city, *part.state, *part.zip);
    }

    // A companion file that could not be written means the job on disk is incomplete: the
    // caller must not take the save as done (the job stays modified).
    bool companionsWritten = true;
    for (int i = 0; i < kTankCount; ++i) {
        CTankInfo& tank = tanks[static_cast<std::size_t>(i)];
        const auto at = static_cast<std::size_t>(i);
        FillDerivedNames(path, tank, i);
        IdentifyRuns(tank, i + 1);
        lines[kConfigLine + at] = SingleLine(tank.m_strConfigFile);
        lines[kSampleLine + at] = SingleLine(tank.m_strSampleFile);
        lines[kReservedLine + at] = SingleLine(tank.m_strReservedFile);
        lines[kPressureLine + at] = SingleLine(tank.m_strPressureFile);
        // & rather than && makes every companion be written even after an earlier one failed.
        companionsWritten &= WriteConfigFile(CompanionPath(path, "cf", i), tank, reporter);
        companionsWritten &= WriteSampleFile(CompanionPath(path, "ul", i), tank, reporter);
        companionsWritten &= WritePressureFile(CompanionPath(path, "pr", i), tank, reporter);
    }

    if (exactPartsNeeded) {
        for (const CCityStateZip& part : fields) {
            lines.push_back(*part.city);
            lines.push_back(*part.state);
            lines.push_back(*part.zip);
        }
    }
    // Flush runs before ReportReplacing, and Close comes last; any failure among them aborts the
    // file, while companions already written stay written.
    try {
        WriteTextLines(file, lines);
        file.Flush();
        reporter.ReportReplacing(path);
        file.Close();
    } catch (const CException& error) {
        file.Abort();
        reporter.ReportException(error);
        return false;
    }
    return companionsWritten;
}

// Clears the customer and job texts, takes the contractor fields from defaults, and replaces every
// tank with a new record stamped with now.
void NewJob(const std::string& path, const CContractorDefaults& defaults, CJobData& job,
            CTankArray& tanks, std::time_t now) {
    job.m_strUserFile = path;
    job.m_strCustName.clear();
    job.m_strCustAddress.clear();
    job.m_strCustCity.clear();
    job.m_strCustState.clear();
    job.m_strCustZip.clear();
    job.m_strContName = defaults.m_strName;
    job.m_strContAddress = defaults.m_strAddress;
    job.m_strContCity = defaults.m_strCity;
    job.m_strContState = defaults.m_strState;
    job.m_strContZip = defaults.m_strZip;
    job.m_strContPhone = defaults.m_strTelephone;
    job.m_strOperator = defaults.m_strOperator;
    job.m_strCertification = defaults.m_strCertificate;
    job.m_strExpiration = defaults.m_strExpiration;
    job.m_strJobAssignment.clear();
    job.m_strCustPhone.clear();
    for (CTankInfo& tank : tanks) {
        tank = CTankInfo(now);
    }
}

// Returns the empty text on success, after writing each collected report to err as a warning; on
// failure, a sentence naming path with the first report appended.
std::string LoadJobForCommand(const std::string& path, CJobData& job, CTankArray& tanks,
                              std::ostream& err) {
    class CCollectingReporter : public CErrorReporter {
    public:
        void ReportError(const std::string& text) override { m_texts.push_back(text); }
        std::vector<std::string> m_texts;
    } reporter;
    if (!LoadUserFile(path, job, tanks, reporter)) {
        std::string text = "the job \"" + path + "\" could not be loaded";
        if (!reporter.m_texts.empty()) {
            text += ": " + reporter.m_texts.front();
        }
        return text;
    }
    for (const std::string& text : reporter.m_texts) {
        err << "Zevodu: warning: " << text << "\n";
    }
    return {};
}

// Only a single digit from '1' to '0' + kTankCount is taken; "2" gives index 1, while "0" and "10"
// give none.
std::optional<int> TankIndexFromNumber(const std::string& number) {
    if (number.size() != 1 || number[0] < '1' || number[0] > '0' + kTankCount) {
        return std::nullopt;
    }
    return number[0] - '1';
}

}  // namespace zv
