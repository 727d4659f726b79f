/*
 * Builds three tables that pair a field of the job or tank record with the page member that edits
 * it, then copies across those tables in either direction. ExchangeTankData first reads every
 * page's controls into its members, then copies the per-tank texts and pressures one way or the
 * other. When loading, it also hands the tank's series to the reference and test pages and writes
 * the members back into the controls. PagesToJob and JobToPages copy members only and never touch
 * the controls.
 */
#include "page_job_binding.h"

#include "analog_input_ppg.h"
#include "base/framework_exceptions.h"
#include "job/error_reporter.h"
#include "job/job_session.h"
#include "press_ppg.h"
#include "tanks_ppg.h"
#include "user_info_ppg.h"

namespace zv {

// The user-info, tanks, begin-pressure and end-pressure page pointers must be non-null here, since
// each is dereferenced to take its members' addresses; the reference and test pages are used only
// later.
CPageJobBinding::CPageJobBinding(const CBoundPages& pages, CJobSession& session,
                                 CErrorReporter& reporter)
    : m_pages(pages), m_session(session), m_reporter(reporter) {
    CUserInfoPpg& user = *m_pages.m_pUserInfo;
    CTanksPpg& site = *m_pages.m_pTanks;
    // Twenty-one job texts: seventeen from the user-info page and the four site fields from the
    // tanks page.
    m_jobFields = {
        {&CJobData::m_strUserFile, &user.m_strUserFile},
        {&CJobData::m_strJobAssignment, &user.m_strJobAssignment},
        {&CJobData::m_strCustName, &user.m_strCustName},
        {&CJobData::m_strCustAddress, &user.m_strCustAddress},
        {&CJobData::m_strCustCity, &user.m_strCustCity},
        {&CJobData::m_strCustState, &user.m_strCustState},
        {&CJobData::m_strCustZip, &user.m_strCustZip},
        {&CJobData::m_strCustPhone, &user.m_strCustPhone},
        {&CJobData::m_strContName, &user.m_strContName},
        {&CJobData::m_strContAddress, &user.m_strContAddress},
        {&CJobData::m_strContCity, &user.m_strContCity},
        {&CJobData::m_strContState, &user.m_strContState},
        {&CJobData::m_strContZip, &user.m_strContZip},
        {&CJobData::m_strContPhone, &user.m_strContPhone},
        {&CJobData::m_strOperator, &user.m_strOperator},
        {&CJobData::m_strCertification, &user.m_strCertification},
        {&CJobData::m_strExpiration, &user.m_strExpiration},
        {&CJobData::m_strSiteAddress, &site.m_strSiteAddress},
        {&CJobData::m_strSiteCity, &site.m_strSiteCity},
        {&CJobData::m_strSiteState, &site.m_strSiteState},
        {&CJobData::m_strSiteZip, &site.m_strSiteZip},
    };
    // The tanks page shows one tank at a time, so these eight texts are swapped with whichever
    // record ExchangeTankData is given.
    m_tankTexts = {
        {&CTankInfo::m_strDescription, &site.m_strDescription},
        {&CTankInfo::m_strCapacity, &site.m_strCapacity},
        {&CTankInfo::m_strDiameter, &site.m_strDiameter},
        {&CTankInfo::m_strMaterial, &site.m_strMaterial},
        {&CTankInfo::m_strManufacturer, &site.m_strManufacturer},
        {&CTankInfo::m_strProductType, &site.m_strProductType},
        {&CTankInfo::m_strLevel, &site.m_strLevel},
        {&CTankInfo::m_strSGU, &site.m_strSGU},
    };
    // Both pressure pages share one class, so the same two members of each page map to the begin
    // fields or the end fields.
    m_tankPressures = {
        {&CTankInfo::m_dBeginBottlePressure, &m_pages.m_pBeginPress->m_dBottlePressure},
        {&CTankInfo::m_dBeginTankPressure, &m_pages.m_pBeginPress->m_dTankPressure},
        {&CTankInfo::m_dEndBottlePressure, &m_pages.m_pEndPress->m_dBottlePressure},
        {&CTankInfo::m_dEndTankPressure, &m_pages.m_pEndPress->m_dTankPressure},
    };
}

// Every windowed page is updated even after an earlier one refuses, so each page gets its chance
// to validate; the result is false if any refused.
bool CPageJobBinding::UpdateAllPages(bool saveAndValidate) {
    bool result = true;
    for (CVerizoPpg* page : m_pages.m_all) {
        // The && skips UpdateData entirely for a page that has no window yet.
        if (page->HasWindow() && !page->UpdateData(saveAndValidate)) {
            result = false;
        }
    }
    return result;
}

bool CPageJobBinding::ExchangeTankData(int index, bool store) {
    // The controls are read and validated first, even for a load; if any page refuses, neither the
    // record nor the pages change.
    if (!UpdateAllPages(true)) {
        return false;
    }
    CTankInfo* record = nullptr;
    // A bad index makes the lookup throw; the error text goes to the reporter and nothing is
    // copied.
    try {
        record = &m_session.Tank(index);
    } catch (const CException& e) {
        m_reporter.ReportError(e.ErrorText());
        return false;
    }
    CTankInfo& tank = *record;
    if (store) {
        for (const auto& [field, page] : m_tankTexts) {
            tank.*field = *page;
        }
        for (const auto& [field, page] : m_tankPressures) {
            tank.*field = *page;
        }
        // The pages are read once more, and the result says whether all of them accepted.
        return UpdateAllPages(true);
    }
    for (const auto& [field, page] : m_tankTexts) {
        *page = tank.*field;
    }
    for (const auto& [field, page] : m_tankPressures) {
        *page = tank.*field;
    }
    // The series are not in the tables: the two capture pages load them as whole lists.
    m_pages.m_pReference->LoadSeries(tank.m_listReference);
    m_pages.m_pTest->LoadSeries(tank.m_listTest);
    // false pushes the members just copied from the record back into the controls.
    return UpdateAllPages(false);
}

// The members hold the controls' text only as of the last UpdateAllPages(true).
void CPageJobBinding::PagesToJob() {
    for (const auto& [field, page] : m_jobFields) {
        m_session.Job().*field = *page;
    }
}

// The controls show these values only after a later UpdateAllPages(false).
void CPageJobBinding::JobToPages() {
    for (const auto& [field, page] : m_jobFields) {
        *page = m_session.Job().*field;
    }
}

}  // namespace zv
