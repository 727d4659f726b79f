/*
 * Turns archived runs into the site's files and hands them to CSiteFiles, which writes only those
 * whose content marks changed. PublishSite, PublishRuns and PublishArchive each fill a CRunSet
 * with records and rows in one order, and all of them meet in PublishSet. PublishArchive first
 * makes rows from listings and reuses what the site list kept for each run whose listing mark is
 * unchanged. It reads whole only the other runs, and later the tests whose records are printed.
 * PublishSet builds the model and gathers the record files first, so the pages know which records
 * are linked. It then makes tank and site pages on every core and adds index.html last before
 * Publish writes the files and the list.
 */
#include "publish_site.h"

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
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
    // Counts down from position - 1, so a test is never its own previous test, and at position 0
    // the body never runs and the line stays empty. References and superseded tests are passed
    // over, so the line names the latest earlier test that still counts.
    for (std::size_t i = position; i-- > 0;) {
        const CPublishRun& run = model.m_runs[tank.m_runs[i]];
        if (run.m_kind == ERunKind::Test && !run.m_bSuperseded) {
            return ArchiveTimeShown(run.m_strStarted) + ", " + run.m_strStatus;
        }
    }
    return {};
}

// make(i) for every i below count, on every core: a publish again makes every page to compare
// it with the one published, and most of its time is theirs.
template <typename Make>
std::vector<std::string> MadeOnEveryCore(std::size_t count, const Make& make) {
    // Each slot is written by the one thread that took its index from next, so the results keep
    // the order of i without a lock.
    std::vector<std::string> made(count);
    std::atomic<std::size_t> next{0};
    std::mutex failing;
    std::exception_ptr failure;
    const auto work = [&] {
        // next++ hands out each index once across all threads, and a thread stops once the counter
        // reaches count. Example: count 3 on one thread takes 0, 1 and 2, and then 3 ends the
        // loop.
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                made[i] = make(i);
            } catch (...) {
                // Only the first failure is kept. Setting next to count makes every thread stop
                // after the item it is making, so later slots stay empty, and they are never
                // returned because the failure is rethrown.
                const std::lock_guard<std::mutex> lock(failing);
                failure = failure ? failure : std::current_exception();
                next = count;
            }
        }
    };
    std::vector<std::thread> threads;
    try {
        // Starts at most count - 1 threads and one fewer than the cores, since the calling thread
        // works too. When hardware_concurrency reports 0, or count is 1, no thread starts and the
        // caller makes everything.
        for (unsigned i = 1; i < std::thread::hardware_concurrency() && i < count; ++i) {
            threads.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // Fewer threads than cores: those started share the work.
    }
    // The caller takes part, so the work ends even when no thread could be started.
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Rethrown only after every thread is joined, because destroying a joinable std::thread
    // terminates the program.
    if (failure) {
        std::rethrow_exception(failure);
    }
    return made;
}

// The runs of a publish: run i made of record i, read whole or as its listing gave it.
struct CRunSet {
    // Record i is a listing's head without samples until readWhole replaces it; m_whole tells
    // which records already hold everything.
    std::vector<CArchiveRecord> m_records;
    std::vector<CPublishRun> m_runs;
    std::vector<bool> m_whole;
    // ListingMark of run i; none when it was not listed (then nothing of it is kept)
    std::vector<std::optional<std::uint64_t>> m_listingMarks;
};

// Reads whole the records of the set's runs at these positions.
using CReadWhole = std::function<void(CRunSet& set, const std::vector<std::size_t>& positions)>;

// Defined after the public functions that call it.
CPublishResult PublishSet(CSiteFiles& files, CRunSet set, const CReadWhole& readWhole,
                          const CPublishOptions& options);

}  // namespace

// Makes each row from its record read whole, then publishes as PublishRuns does.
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
    // Runs and records are matched by position, so a size mismatch is refused before the folder is
    // touched.
    if (runs.size() != records.size()) {
        throw CPublishError("every run needs its record");
    }
    // Opening the site locks the folder and reads its list; it throws if the folder is neither a
    // site nor empty.
    CSiteFiles files(options.m_strFolder, options.m_inputs);
    CRunSet set;
    set.m_records = records;
    set.m_runs = std::move(runs);
    // Every record is already whole and no listing mark is set, so nothing of these runs is kept
    // in the site list. PublishSet gets an empty readWhole and never calls it.
    set.m_whole.assign(records.size(), true);
    set.m_listingMarks.resize(records.size());
    return PublishSet(files, std::move(set), {}, options);
}

CPublishResult PublishArchive(CArchive& archive, const CPublishOptions& options) {
    CSiteFiles files(options.m_strFolder, options.m_inputs);
    std::vector<CArchiveListing> listing = archive.ListRuns();
    CRunSet set;
    set.m_records.reserve(listing.size());
    set.m_runs.reserve(listing.size());
    set.m_whole.assign(listing.size(), false);
    set.m_listingMarks.reserve(listing.size());
    std::vector<std::size_t> changed;
    for (CArchiveListing& run : listing) {
        // Another program may judge otherwise: what an earlier one made of a run is not kept.
        const std::uint64_t mark =
            Fnv1a(options.m_strVersion, ListingMark(run.m_record, run.m_strSamplesMark));
        // A row made with nothing kept only to learn the id the site knows the run by; that id is
        // the key of the list's run lines.
        CPublishRun row = PublishRunFromListing(run.m_record, {});
        const CRunJudged* kept = files.KeptRun(row.m_strRunId);
        // Reused only on an exact mark match: status, no-record reason and fingerprint then come
        // from the list and the run is not read whole. Every other run's position goes to changed.
        if (kept != nullptr && kept->m_nListingMark == mark) {
            row = PublishRunFromListing(run.m_record, *kept);
        } else {
            changed.push_back(set.m_records.size());
        }
        // Each listing adds one record, one row and one mark, so positions in changed index all
        // three alike.
        set.m_records.push_back(std::move(run.m_record));
        set.m_runs.push_back(std::move(row));
        set.m_listingMarks.push_back(mark);
    }
    // Frees the listing, whose records were moved out, before whole records are read.
    listing = {};
    const CReadWhole readWhole = [&archive](CRunSet& set, const std::vector<std::size_t>& at) {
        // Keyed by the record's own run id, which the archive searches by. Runs already whole are
        // left out, so asking again for the same positions reads nothing more.
        std::unordered_map<std::string, std::size_t> positions;
        for (const std::size_t position : at) {
            if (!set.m_whole[position]) {
                positions.emplace(set.m_records[position].m_strRunId, position);
            }
        }
        // Takes from a search result only the runs still wanted, each once. A found id is erased,
        // so what remains in positions is exactly what the archive did not return.
        const auto take = [&set, &positions](std::vector<CArchiveRecord> records) {
            for (CArchiveRecord& record : records) {
                const auto found = positions.find(record.m_strRunId);
                if (found != positions.end()) {
                    set.m_records[found->second] = std::move(record);
                    set.m_whole[found->second] = true;
                    positions.erase(found);
                }
            }
        };
        // A few runs by their ids, many in one read of them all.
        constexpr std::size_t kIdsPerSearch = 200;
        // Example: with 10,000 runs, 1,300 wanted is more than 1,250, so the whole archive is read
        // once. 1,000 wanted go as five searches of 200 ids each.
        if (positions.size() > set.m_records.size() / 8) {
            take(archive.Search(CArchiveQuery{}));
        } else {
            CArchiveQuery query;
            for (auto next = positions.begin(); next != positions.end();) {
                query.m_runIds.clear();
                for (; next != positions.end() && query.m_runIds.size() < kIdsPerSearch; ++next) {
                    query.m_runIds.push_back(next->first);
                }
                take(archive.Search(query));
            }
        }
        // A run listed a moment ago is no longer in the archive. Going on would judge or print it
        // from a head without samples.
        if (!positions.empty()) {
            throw CPublishError(
                "the archive changed while it was published (a run is gone); "
                "publish again");
        }
    };
    // The changed runs are read whole and judged again from their records, replacing the rows made
    // from listings.
    readWhole(set, changed);
    for (const std::size_t position : changed) {
        set.m_runs[position] = PublishRunFromRecord(set.m_records[position]);
    }
    // readWhole goes on so that printed tests can be read whole later; it holds the archive by
    // reference, and the archive outlives PublishSet.
    return PublishSet(files, std::move(set), readWhole, options);
}

namespace {

CPublishResult PublishSet(CSiteFiles& files, CRunSet set, const CReadWhole& readWhole,
                          const CPublishOptions& options) {
    // Sets how many records are printed at once, before anything is written.
    files.SetMakers(options.m_nPrintThreads);
    // Taken out of set because set.m_runs is moved into the model below.
    std::vector<std::optional<std::uint64_t>> listingMarks = std::move(set.m_listingMarks);
    // set lives for the whole call. readWhole later replaces its records in place without
    // resizing, so the record pointers that the print functions capture stay valid.
    const std::vector<CArchiveRecord>& records = set.m_records;
    // What is kept of each listed run, by its id: made before the model takes the runs.
    std::unordered_map<std::string, CRunJudged> judged;
    judged.reserve(set.m_runs.size());
    for (std::size_t i = 0; i < set.m_runs.size(); ++i) {
        // Only listed runs have a mark. Runs published by PublishSite or PublishRuns are never
        // kept, so a later PublishArchive reads them whole again.
        if (listingMarks[i]) {
            judged[set.m_runs[i].m_strRunId] = RunJudged(set.m_runs[i], *listingMarks[i]);
        }
    }
    // The model keeps the runs in this order: run i is made of record i.
    const CPublishModel model = BuildPublishModel(std::move(set.m_runs), options.m_nIntervalDays);

    CPublishResult result;
    result.m_nSites = model.m_sites.size();
    result.m_nTanks = model.m_tanks.size();
    result.m_nRuns = model.m_runs.size();
    // The due list as of the publishing day; its size goes to the result and to the pages.
    const std::vector<CDueEntry> due = DueList(DueEntries(model), options.m_nToday, 0);
    result.m_nDue = due.size();

    std::vector<CSiteFile> site;
    // Every file is listed with the mark of its content. The content of a file the site already
    // holds with that mark is dropped to save memory, since Publish writes only files that need
    // writing.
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
    std::vector<std::size_t> toPrint;
    // Walks each tank's runs in order, so every test's previous test line can be found.
    for (const CPublishTank& tank : model.m_tanks) {
        for (std::size_t position = 0; position < tank.m_runs.size(); ++position) {
            const std::size_t index = tank.m_runs[position];
            const CPublishRun& run = model.m_runs[index];
            // References, and tests that give a reason why they cannot have a record, get no PDF.
            if (run.m_kind != ERunKind::Test || !run.m_strNoRecord.empty()) {
                continue;
            }
            std::string previous = PreviousTestLine(model, tank, position);
            // The mark covers the fingerprint, the program version and the previous line. A record
            // is therefore printed again when any of these changes, for example when the test
            // before it becomes superseded.
            const std::uint64_t mark =
                Fnv1a(previous, Fnv1a(options.m_strVersion, run.m_nFingerprint));
            const std::string path = RecordPath(run);
            // Without a printer a record can only stay as it was published. One whose mark matches
            // a regular file still on disk is listed unchanged. Any other is left out of the site,
            // so Publish removes its old file and the pages show it as not published.
            if (options.m_printer == nullptr && files.NeedsWriting(path, mark)) {
                continue;
            }
            CSiteFile record{path, mark, {}, {}};
            if (options.m_printer != nullptr) {
                CRecordPrinter* printer = options.m_printer;
                // index is the run's position in the model and also its record's, because the
                // model keeps the runs in order.
                const CArchiveRecord* test = &records[index];
                // Captures the printer, a pointer to the record and the previous line by value,
                // since it runs later on a print thread after this loop is over.
                record.m_make = [printer, test, previous](const std::string& temporary) {
                    printer->PrintRecord(*test, previous, temporary);
                };
            }
            // A listed record is linked even when it is unchanged and not printed now.
            linked.insert(run.m_strRunId);
            // Counted when its file is to be written, which is when it will be printed.
            if (files.NeedsWriting(path, mark)) {
                ++result.m_nRecords;
                toPrint.push_back(index);
            }
            site.push_back(std::move(record));
        }
    }
    // A record is printed from its run read whole; the others were listed only.
    if (options.m_printer != nullptr && readWhole) {
        // Only the tests about to be printed are read whole. An unchanged record also has a make,
        // but it never runs, because its file needs no writing.
        readWhole(set, toPrint);
    }

    // The index's tank data split into files of m_nTanksPerDataFile tanks; their count goes into
    // the context.
    const std::vector<std::string> data = TankDataFiles(model, options.m_nTanksPerDataFile);
    CPageContext context;
    context.m_strVersion = options.m_strVersion;
    context.m_strToday = DateOfDay(options.m_nToday);
    context.m_nIntervalDays = options.m_nIntervalDays;
    context.m_nChunks = data.size();
    context.m_nDue = due.size();
    // With a printer, every test that can have a record is linked, since a missing one is printed
    // by this publish; without one, only the tests listed above are linked.
    context.m_recordShown = [&linked, &options](const CPublishRun& run) {
        if (!run.m_strNoRecord.empty()) {
            return ERecordShown::NoRecord;
        }
        return linked.count(run.m_strRunId) > 0 || options.m_printer != nullptr
                   ? ERecordShown::Linked
                   : ERecordShown::NotPublished;
    };
    // The page functions only read the model, context and linked set, none of which change while
    // the threads run.
    std::vector<std::string> pages = MadeOnEveryCore(model.m_tanks.size(), [&](std::size_t i) {
        return TankPage(model, model.m_tanks[i], context);
    });
    for (std::size_t i = 0; i < pages.size(); ++i) {
        add(TankPagePath(model.m_tanks[i]), std::move(pages[i]));
    }
    pages = MadeOnEveryCore(model.m_sites.size(), [&](std::size_t i) {
        return SitePage(model, model.m_sites[i], context);
    });
    for (std::size_t i = 0; i < pages.size(); ++i) {
        add(SitePagePath(model.m_sites[i]), std::move(pages[i]));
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

    // Publish writes what changed, syncs it, writes the list with judged, and only then removes
    // the files the site no longer holds.
    files.Publish(site, std::move(judged));
    result.m_nWritten = files.Written();
    result.m_nRemoved = files.Removed();
    return result;
}

}  // namespace

}  // namespace zv
