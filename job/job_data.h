// The job-level texts of a job: what the User Info and Tanks pages edit and the user file
// holds besides the tank file names. The four tank records travel beside it.
#pragma once

#include <array>
#include <string>

#include "job/tank_info.h"

namespace zv {

inline constexpr int kTankCount = 4;

// The four tanks of a job; tank number = index + 1.
using CTankArray = std::array<CTankInfo, kTankCount>;

struct CJobData {
    std::string m_strUserFile;  // path the job was opened from or saved to; not in the file
    std::string m_strJobAssignment;
    std::string m_strCustName;
    std::string m_strCustAddress;
    std::string m_strCustCity;
    std::string m_strCustState;
    std::string m_strCustZip;
    std::string m_strCustPhone;
    std::string m_strContName;
    std::string m_strContAddress;
    std::string m_strContCity;
    std::string m_strContState;
    std::string m_strContZip;
    std::string m_strContPhone;
    std::string m_strOperator;
    std::string m_strCertification;
    std::string m_strExpiration;
    std::string m_strSiteAddress;
    std::string m_strSiteCity;
    std::string m_strSiteState;
    std::string m_strSiteZip;

    bool operator==(const CJobData&) const = default;
};

}  // namespace zv
