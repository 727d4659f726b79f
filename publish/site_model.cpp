/*
 * Gathers the archive's runs into the sites, tanks and run lists that the website shows.
 * BuildPublishModel buckets run indices by site key and tank number in ordered maps, sorts each
 * tank's runs oldest first, and gives each site an id hashed from its key, while every tank and
 * site refers to the others only by index into the model's vectors. DueEntries then turns the
 * finished tanks into due-list lines, with their texts passed through ReportText.
 */
#include "site_model.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "report/report_text.h"

namespace zv {

CPublishModel BuildPublishModel(std::vector<CPublishRun> runs, int intervalDays) {
    CPublishModel model;
    model.m_runs = std::move(runs);
    // site key -> tank number -> runs
    std::map<std::string, std::map<int, std::vector<std::size_t>>> bySite;
    for (std::size_t i = 0; i < model.m_runs.size(); ++i) {
        const CPublishRun& run = model.m_runs[i];
        // A tank number of zero or below means the run has no job; it is counted, but it joins no
        // site.
        if (run.m_nTank <= 0) {
            ++model.m_nRunsOfNoJob;
            continue;
        }
        bySite[SiteKey(run.m_strSite)][run.m_nTank].push_back(i);
    }
    // Orders by start text, compared as a plain string; when two starts are equal, the reference
    // goes before the test, and the run id breaks any tie left.
    const auto older = [&model](std::size_t a, std::size_t b) {
        const CPublishRun& x = model.m_runs[a];
        const CPublishRun& y = model.m_runs[b];
        if (x.m_strStarted != y.m_strStarted) {
            return x.m_strStarted < y.m_strStarted;
        }
        // A job's reference and test keep the tank's one time: the reference came first.
        if (x.m_kind != y.m_kind) {
            return x.m_kind == ERunKind::Reference;
        }
        return x.m_strRunId < y.m_strRunId;
    };
    std::set<std::string> ids;
    for (auto& [key, tanks] : bySite) {
        CPublishSite site;
        // Two sites whose ids meet (a chance of one in 2^64) are told apart by a salt.
        std::string id = HexId(Fnv1a(key));
        // Each salt hashes the key again, seeded with the salt's digits, until the id is one no
        // earlier site has taken.
        for (std::uint64_t salt = 1; ids.count(id) > 0; ++salt) {
            id = HexId(Fnv1a(key, Fnv1a(std::to_string(salt))));
        }
        ids.insert(id);
        site.m_strId = id;
        std::optional<std::size_t> latest;
        for (auto& [number, indices] : tanks) {
            std::sort(indices.begin(), indices.end(), older);
            CPublishTank tank;
            // This is the index the site will get, because it is pushed onto m_sites only after
            // all its tanks.
            tank.m_nSite = model.m_sites.size();
            tank.m_nTank = number;
            tank.m_strPageId = id + "-" + std::to_string(number);
            tank.m_runs = indices;
            const CPublishRun& last = model.m_runs[indices.back()];
            tank.m_strCustomer = last.m_strCustomer;
            tank.m_strDescription = last.m_strDescription;
            std::vector<const CPublishRun*> own;
            for (const std::size_t index : indices) {
                own.push_back(&model.m_runs[index]);
            }
            tank.m_due = TankDue(own, intervalDays);
            // Keeps the tank whose last run is newest; on a tie, the later tank number wins
            // because the test is !older.
            if (!latest || !older(indices.back(), *latest)) {
                latest = indices.back();
            }
            site.m_tanks.push_back(model.m_tanks.size());
            model.m_tanks.push_back(std::move(tank));
        }
        // latest is always set here, because a site enters bySite only together with a tank
        // holding at least one run.
        site.m_strSite = model.m_runs[*latest].m_strSite;
        site.m_strCustomer = model.m_runs[*latest].m_strCustomer;
        model.m_sites.push_back(std::move(site));
    }
    return model;
}

std::vector<CDueEntry> DueEntries(const CPublishModel& model) {
    std::vector<CDueEntry> entries;
    entries.reserve(model.m_tanks.size());
    for (const CPublishTank& tank : model.m_tanks) {
        CDueEntry entry;
        entry.m_strCustomer = ReportText(tank.m_strCustomer);
        entry.m_strSite = ReportText(model.m_sites[tank.m_nSite].m_strSite);
        entry.m_nTank = tank.m_nTank;
        entry.m_strDescription = ReportText(tank.m_strDescription);
        entry.m_due = tank.m_due;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace zv
