// Archived runs made to order for the website's tests: a tank's reference, a GOOD or a FAIL
// test, each judged again by the judgement unit as the site judges them.
#pragma once

#include <limits>
#include <string>

#include "archive/archive.h"
#include "job/run_identity.h"
#include "publish/publish_run.h"

namespace zv::testing {

inline CSampleList Series(std::size_t count, double band12, double band25) {
    CSampleList samples;
    for (std::size_t i = 0; i < count; ++i) {
        samples.push_back({band12 + 0.1 * static_cast<double>(i % 3), band25 + 0.05 * (i % 2)});
    }
    return samples;
}

enum class ERun { Reference, Good, Fail, NoReference };

// A run of tank at the site (and customer) of a job, started at started ("YYYY-MM-DDTHH:MM:SS").
inline CArchiveRecord ArchivedRun(ERun kind, const std::string& customer, const std::string& site,
                                  int tank, const std::string& started) {
    CArchiveRecord record;
    record.m_job.m_strUserFile = "/jobs/" + customer + "/" + site + ".usr";
    record.m_job.m_strCustName = customer;
    record.m_job.m_strSiteAddress = site;
    record.m_job.m_strSiteCity = "Springfield";
    record.m_nTank = tank;
    record.m_strDescription = "Diesel 10000 l";
    record.m_strStarted = started;
    // A run of its own, the same each time the fixture is made.
    record.m_strRunId = DerivedRunId(record.m_job.m_strUserFile + " " + started +
                                         (kind == ERun::Reference ? " reference" : " test"),
                                     tank, {});
    record.m_reference = Series(11, 100.0, 50.0);
    record.m_kind = kind == ERun::Reference ? ERunKind::Reference : ERunKind::Test;
    if (kind == ERun::Reference) {
        record.m_samples = record.m_reference;
        record.m_reference.clear();
        record.m_strStatus = "OK";
        return record;
    }
    record.m_samples = kind == ERun::Fail ? Series(20, 300.0, 60.0) : Series(20, 110.0, 52.0);
    if (kind == ERun::NoReference) {
        record.m_reference.clear();
        record.m_dMeanRatio12k = record.m_dMeanRatio25k = std::numeric_limits<double>::quiet_NaN();
        return record;
    }
    record.m_strStatus = kind == ERun::Fail ? "FAIL" : "GOOD";
    record.m_dMeanRatio12k = kind == ERun::Fail ? 3.0 : 1.1;
    record.m_dMeanRatio25k = kind == ERun::Fail ? 1.2 : 1.04;
    return record;
}

}  // namespace zv::testing
