#include "publish_site.h"

#include <unordered_set>

#include "archive/archive_service.h"
#include "publish/due_list.h"
#include "publish/site_model.h"
#include "publish/site_pages.h"

namespace zv {
namespace {

// The line a test's record names its tank's previous test with: the last test before it that
// is not superseded.
std::string PreviousTestLine(const CPublishModel& model, const CPublishTank& tank,
                             std::size_t position) {
    for (std::size_t i = position; i-- > 0;) {
        const CPublishRun& run = model.m_runs[tank.m_runs[i]];
        if (run.m_kind == ERunKind::Test && !run.m_bSuperseded) {
            return ArchiveTimeShown(run.m_strStarted) + ", " + run.m_strStatus;
        }
    }
    return {};
}

}  // namespace

CPublishResult PublishSite(const std::vector<CArchiveRecord>& records,
                           const CPublishOptions& options) {
    std::vector<CPublishRun> runs;
    runs.reserve(records.size());
    for (const CArchiveRecord& record : records) {
        runs.push_back(PublishRunFromRecord(record));
    }
    return PublishRuns(records, std::move(runs), options);
}

CPublishResult PublishRuns(const std::vector<CArchiveRecord>& records,
                           std::vector<CPublishRun> runs, const CPublishOptions& options) {
    if (runs.size() != records.size()) {
        throw CPublishError("every run needs its record");
    }
    CSiteFiles files(options.m_strFolder, options.m_inputs);
    // The model keeps the runs in this order: run i is made of record i.
    const CPublishModel model = BuildPublishModel(std::move(runs), options.m_nIntervalDays);

    CPublishResult result;
    result.m_nSites = model.m_sites.size();
    result.m_nTanks = model.m_tanks.size();
    result.m_nRuns = model.m_runs.size();
    const std::vector<CDueEntry> due = DueList(DueEntries(model), options.m_nToday, 0);
    result.m_nDue = due.size();

    std::vector<CSiteFile> site;
    const auto add = [&site, &files](std::string path, std::string content) {
        const std::uint64_t mark = ContentMark(content);
        if (!files.NeedsWriting(path, mark)) {
            content.clear();  // held already: only its mark is needed
        }
        site.push_back({std::move(path), mark, std::move(content), {}});
    };
    add("site.css", SiteStyle());
    add("site.js", SiteScript());
    add("icon.svg", SiteIcon());

    // Records first: the pages link only those that are there.
    std::unordered_set<std::string> linked;
    for (const CPublishTank& tank : model.m_tanks) {
        for (std::size_t position = 0; position < tank.m_runs.size(); ++position) {
            const std::size_t index = tank.m_runs[position];
            const CPublishRun& run = model.m_runs[index];
            if (run.m_kind != ERunKind::Test || !run.m_strNoRecord.empty()) {
                continue;
            }
            std::string previous = PreviousTestLine(model, tank, position);
            const std::uint64_t mark =
                Fnv1a(previous, Fnv1a(options.m_strVersion, run.m_nFingerprint));
            const std::string path = RecordPath(run);
            if (options.m_printer == nullptr && files.NeedsWriting(path, mark)) {
                continue;
            }
            CSiteFile record{path, mark, {}, {}};
            if (options.m_printer != nullptr) {
                CRecordPrinter* printer = options.m_printer;
                const CArchiveRecord* test = &records[index];
                record.m_make = [printer, test, previous](const std::string& temporary) {
                    printer->PrintRecord(*test, previous, temporary);
                };
            }
            linked.insert(run.m_strRunId);
            if (files.NeedsWriting(path, mark)) {
                ++result.m_nRecords;
            }
            site.push_back(std::move(record));
        }
    }

    const std::vector<std::string> data = TankDataFiles(model, options.m_nTanksPerDataFile);
    CPageContext context;
    context.m_strVersion = options.m_strVersion;
    context.m_strToday = DateOfDay(options.m_nToday);
    context.m_nIntervalDays = options.m_nIntervalDays;
    context.m_nChunks = data.size();
    context.m_nDue = due.size();
    context.m_recordShown = [&linked, &options](const CPublishRun& run) {
        if (!run.m_strNoRecord.empty()) {
            return ERecordShown::NoRecord;
        }
        return linked.count(run.m_strRunId) > 0 || options.m_printer != nullptr
                   ? ERecordShown::Linked
                   : ERecordShown::NotPublished;
    };
    for (const CPublishTank& tank : model.m_tanks) {
        add(TankPagePath(tank), TankPage(model, tank, context));
    }
    for (const CPublishSite& one : model.m_sites) {
        add(SitePagePath(one), SitePage(model, one, context));
    }
    for (std::size_t i = 0; i < data.size(); ++i) {
        add(DataFilePath(i), data[i]);
    }
    std::string csv = DueCsvHeader();
    for (const CDueEntry& entry : due) {
        csv += DueCsvRow(entry);
    }
    add("due.csv", std::move(csv));
    add("due.html", DuePage(model, context));
    // Last: until it is replaced, readers follow the pages of the last publish.
    add("index.html", IndexPage(model, context));

    files.Publish(site);
    result.m_nWritten = files.Written();
    result.m_nRemoved = files.Removed();
    return result;
}

}  // namespace zv
