// Loading, saving and starting a whole job: the user file and the companion files of its four
// tanks.
#pragma once

#include <ctime>
#include <optional>
#include <ostream>
#include <string>

#include "job/job_data.h"

namespace zv {

class CErrorReporter;
class CProfileReader;

// The settings section "Contractor": the defaults of a new job.
struct CContractorDefaults {
    std::string m_strName;         // "Name"
    std::string m_strAddress;      // "Address"
    std::string m_strCity;         // "City"
    std::string m_strState;        // "State"
    std::string m_strZip;          // "Zip"
    std::string m_strTelephone;    // "Telephone"
    std::string m_strOperator;     // "Operator"
    std::string m_strCertificate;  // "Certificate"
    std::string m_strExpiration;   // "Expiration"

    // Reads the nine keys in the order above; a missing key gives the empty text.
    static CContractorDefaults Read(const CProfileReader& profile);
};

// Reads the user file at path and the companion files of its tanks into job and tanks.
// False, after reporting, when the user file cannot be opened or read; then job and tanks are
// unchanged. Failures of single companion files are reported and the load goes on. Records
// made for the tanks carry the date and time of now until their "ul" file gives its own.
bool LoadUserFile(const std::string& path, CJobData& job, CTankArray& tanks,
                  CErrorReporter& reporter, std::time_t now = std::time(nullptr));

// Writes the twelve companion files and then the user file under path; empty tank file names
// are replaced by the derived ones (the records keep them). False, after reporting, when the
// user file could not be written or any companion file failed; every file keeps either its
// complete old or its complete new content.
bool SaveUserFile(const std::string& path, const CJobData& job, CTankArray& tanks,
                  CErrorReporter& reporter);

// Starts an empty job under path: the customer fields, job assignment and customer telephone
// are emptied, the contractor fields come from the defaults, the site fields stay, and every
// tank becomes a fresh record stamped with now.
void NewJob(const std::string& path, const CContractorDefaults& defaults, CJobData& job,
            CTankArray& tanks, std::time_t now = std::time(nullptr));

// The job at path taken in by a command without a window. Returns the empty text, or the sentence
// saying why the job could not be read (then job and tanks are unchanged). A companion file that
// failed, after which the load went on, is worth knowing about even when the command succeeds:
// each is written to err as a "Zevodu: warning: " line.
std::string LoadJobForCommand(const std::string& path, CJobData& job, CTankArray& tanks,
                              std::ostream& err);

// The index of the tank a command names by its number, "1" to "4"; none for any other text.
std::optional<int> TankIndexFromNumber(const std::string& number);

}  // namespace zv
