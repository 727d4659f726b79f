// Where the pages and the job meet: every field a page edits beside the field of the job or of
// the tank record it edits, and the moves between them. The pages hold their values; the job
// session holds the job.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "job/job_data.h"
#include "job/tank_info.h"

namespace zv {

class CAnalogInputPpg;
class CErrorReporter;
class CJobSession;
class CPressPpg;
class CTanksPpg;
class CUserInfoPpg;
class CVerizoPpg;

// The pages of the sheet the binding moves values between (not owned).
struct CBoundPages {
    CUserInfoPpg* m_pUserInfo = nullptr;
    CTanksPpg* m_pTanks = nullptr;
    CPressPpg* m_pBeginPress = nullptr;
    CPressPpg* m_pEndPress = nullptr;
    CAnalogInputPpg* m_pReference = nullptr;
    CAnalogInputPpg* m_pTest = nullptr;
    std::vector<CVerizoPpg*> m_all;  // in tab order
};

class CPageJobBinding {
public:
    // session and reporter must outlive the binding, and so must the pages.
    CPageJobBinding(const CBoundPages& pages, CJobSession& session, CErrorReporter& reporter);

    // Every page with a window moves its controls into its members (saveAndValidate) or back;
    // false when a page refused its values.
    bool UpdateAllPages(bool saveAndValidate);
    // Moves the per-tank values between the pages and the record at index: storing takes the
    // pages' texts and pressures, loading also lists the tank's series on the capture pages.
    // False, after reporting, for an index outside the four tanks or a page that refused.
    bool ExchangeTankData(int index, bool store);
    // The job-level texts between the pages and the session.
    void PagesToJob();
    void JobToPages();

private:
    CBoundPages m_pages;
    CJobSession& m_session;
    CErrorReporter& m_reporter;
    std::vector<std::pair<std::string CJobData::*, std::string*>> m_jobFields;
    std::vector<std::pair<std::string CTankInfo::*, std::string*>> m_tankTexts;
    std::vector<std::pair<double CTankInfo::*, double*>> m_tankPressures;
};

}  // namespace zv
