// The archive's runs gathered as the website shows them: sites, each with its tanks, each tank
// with its runs and when it is due.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "archive/archive.h"  // SiteKey: the site a run belongs to, as a history matches it
#include "publish/due_list.h"
#include "publish/publish_run.h"

namespace zv {

struct CPublishTank {
    std::size_t m_nSite = 0;  // index into the model's sites
    int m_nTank = 0;
    // Names its page: the site's id and the tank's number, never a text of the job.
    std::string m_strPageId;
    std::vector<std::size_t> m_runs;  // indices into the model's runs, oldest first
    // As the tank's latest run gives them.
    std::string m_strCustomer;
    std::string m_strDescription;
    CTankDue m_due;
};

struct CPublishSite {
    // Sixteen hex digits made from the site's text as history matches it (trimmed, without
    // regard to letter case): the same site keeps its page from one publish to the next.
    std::string m_strId;
    std::string m_strSite;      // the site line of its latest run
    std::string m_strCustomer;  // the customer of its latest run
    std::vector<std::size_t> m_tanks;  // indices into the model's tanks, by tank number
};

struct CPublishModel {
    std::vector<CPublishRun> m_runs;
    std::vector<CPublishSite> m_sites;  // by site, without regard to letter case
    std::vector<CPublishTank> m_tanks;  // by site, then tank number
    // Runs of no job (a capture without a window): they belong to no site and are not shown.
    std::size_t m_nRunsOfNoJob = 0;
};

// Gathers the runs (any order). intervalDays is [Archive] TestInterval.
CPublishModel BuildPublishModel(std::vector<CPublishRun> runs, int intervalDays);

// Every tank of the model as a line of the due list, with its texts as the pages show them.
std::vector<CDueEntry> DueEntries(const CPublishModel& model);

}  // namespace zv
