/*
 * Tests PublishSite and PublishArchive, which turn archived runs into a folder of static pages,
 * tank data files and printed records. Each test builds the same twelve-run archive and publishes
 * it into a fresh CTestDir with Options. It then changes the runs, the printer, the folder or the
 * site's list, publishes again, and checks the counts in CPublishResult and the files on disk.
 * CFakePrinter counts prints and can throw at a chosen one, so a publish can be made to fail
 * partway. CCountingArchive counts the runs that Search returns whole, showing which runs a
 * publish rereads; Files and Changed compare folder contents and write times between publishes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "publish/publish_site.h"
#include "publish/due_list.h"
#include "publish_test_support.h"
#include "support/test_files.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::ArchivedRun;
using testing::CTestDir;
using testing::ERun;
using testing::ReadFile;
using testing::WriteFile;

// Writes a small stand-in for a PDF, and can be told to fail at its nth record.
class CFakePrinter : public CRecordPrinter {
public:
    // Counts before comparing, so with m_nFailAt at 0 it never throws, and setting it to
    // m_nPrinted + 3 throws on the third record of the next publish. Otherwise it writes at path a
    // short text that begins like a PDF and holds the test's start time and the previous text it
    // was given.
    void PrintRecord(const CArchiveRecord& test, const std::string& previous,
                     const std::string& path) override {
        if (++m_nPrinted == m_nFailAt) {
            throw std::runtime_error("the printer broke");
        }
        std::ofstream(path) << "%PDF-1.4 " << test.m_strStarted << " after " << previous;
    }
    // Total prints across every publish this printer is handed to; tests compare it before and
    // after a publish.
    int m_nPrinted = 0;
    // One-based print count at which PrintRecord throws; 0 means never.
    int m_nFailAt = 0;
};

// Three sites of customer Acme with two tanks each, and every tank has a reference at 09:00 and a
// GOOD test at 09:30 on the same day. That makes 12 runs and 6 tanks, and the first publish is
// expected to print 6 records, one per GOOD test.
std::vector<CArchiveRecord> Archive() {
    std::vector<CArchiveRecord> records;
    for (const char* site : {"1 Quay", "2 Quay", "3 Quay"}) {
        for (int tank = 1; tank <= 2; ++tank) {
            records.push_back(ArchivedRun(ERun::Reference, "Acme", site, tank, "2026-01-05T09:00:00"));
            records.push_back(ArchivedRun(ERun::Good, "Acme", site, tank, "2026-01-05T09:30:00"));
        }
    }
    return records;
}

// Today is 2026-06-15 with a 365-day interval, so the January tests are not yet due. Two tanks per
// data file spreads six tanks over three data files.
CPublishOptions Options(const fs::path& folder, CRecordPrinter* printer) {
    CPublishOptions options;
    options.m_strFolder = folder.string();
    options.m_nIntervalDays = 365;
    options.m_nToday = DayNumber("2026-06-15").value();
    options.m_strVersion = "1.4.0.0";
    options.m_printer = printer;
    options.m_nTanksPerDataFile = 2;
    return options;
}

// Relative paths of every regular file at any depth under folder; directories are left out, so the
// counts below are of files only.
std::set<std::string> Files(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.insert(fs::relative(entry.path(), folder).string());
        }
    }
    return files;
}

// Compared before and after a publish to tell which files it rewrote.
fs::file_time_type Changed(const fs::path& path) {
    return fs::last_write_time(path);
}

TEST(PublishSiteTest, PublishingAgainWritesOnlyWhatChanged) {
    CTestDir dir;
    const fs::path site = dir / "site";
    CFakePrinter printer;
    std::vector<CArchiveRecord> records = Archive();
    const CPublishResult first = PublishSite(records, Options(site, &printer));
    EXPECT_EQ(first.m_nSites, 3u);
    EXPECT_EQ(first.m_nTanks, 6u);
    EXPECT_EQ(first.m_nRecords, 6u);
    const std::set<std::string> files = Files(site);
    for (const char* expected : {"index.html", "due.html", "due.csv", "site.css", "site.js",
                                 "icon.svg", "data/tanks-0.js", "data/tanks-2.js", ".zevodu-site"}) {
        EXPECT_EQ(files.count(expected), 1u) << expected;
    }
    // 26 files: 6 tank pages, 3 site pages, 6 records, 3 data files, the six index, due and asset
    // files named above, and the site list and lock.
    EXPECT_EQ(files.size(), 6u /*tanks*/ + 3u /*sites*/ + 6u /*records*/ + 3u /*data*/ + 6u +
                                1u /*list*/ + 1u /*lock*/);

    // The same runs again: nothing is written and the printer is not called, since m_nPrinted
    // stays at the first publish's 6.
    const CPublishResult again = PublishSite(records, Options(site, &printer));
    EXPECT_EQ(again.m_nWritten, 0u);
    EXPECT_EQ(printer.m_nPrinted, 6);

    // A new test of one tank: its page, its site's page, its record, its data file, the due
    // list and the index; no other tank's page.
    std::map<std::string, fs::file_time_type> before;
    // Write times before the new run; a file counts as rewritten below if it is new or its time
    // moved.
    for (const std::string& file : Files(site)) {
        before[file] = Changed(site / file);
    }
    // A FAIL test of tank 1 at 2 Quay on 2026-06-01 becomes that tank's latest test, so it is the
    // one new record and makes the tank due.
    records.push_back(ArchivedRun(ERun::Fail, "Acme", "2 Quay", 1, "2026-06-01T10:00:00"));
    const CPublishResult changed = PublishSite(records, Options(site, &printer));
    EXPECT_EQ(changed.m_nRecords, 1u);
    EXPECT_EQ(changed.m_nDue, 1u);
    std::set<std::string> rewritten;
    for (const std::string& file : Files(site)) {
        if (before.count(file) == 0 || before[file] != Changed(site / file)) {
            rewritten.insert(file);
        }
    }
    std::set<std::string> pages;
    for (const std::string& file : rewritten) {
        pages.insert(file.substr(0, file.find('/')));
    }
    EXPECT_EQ(rewritten.count("index.html"), 1u);
    EXPECT_EQ(rewritten.count("due.csv"), 1u);
    EXPECT_EQ(std::count_if(rewritten.begin(), rewritten.end(),
                            [](const std::string& f) { return f.rfind("tanks/", 0) == 0; }),
              1);
    EXPECT_EQ(std::count_if(rewritten.begin(), rewritten.end(),
                            [](const std::string& f) { return f.rfind("sites/", 0) == 0; }),
              1);
    EXPECT_EQ(std::count_if(rewritten.begin(), rewritten.end(),
                            [](const std::string& f) { return f.rfind("records/", 0) == 0; }),
              1);
    EXPECT_NE(ReadFile(site / "due.csv").find("last verdict FAIL"), std::string::npos);
    // The site list is among the rewritten files but is not counted in m_nWritten.
    EXPECT_EQ(changed.m_nWritten, rewritten.size() - 1 /*the list*/);
}

TEST(PublishSiteTest, AFailedPublishLeavesTheLastSiteAndTheNextOneMendsIt) {
    CTestDir dir;
    const fs::path site = dir / "site";
    CFakePrinter printer;
    std::vector<CArchiveRecord> records = Archive();
    PublishSite(records, Options(site, &printer));
    const std::string index = ReadFile(site / "index.html");
    const std::string data = ReadFile(site / "data/tanks-0.js");

    // A second test of every tank; the printer fails at the third record.
    for (CArchiveRecord record : Archive()) {
        // Copies of all twelve runs dated 2026-03-01 with fresh run ids, so each is a new run and
        // six new records must be printed.
        record.m_strStarted = "2026-03-01T08:00:00";
        record.m_strRunId = NewRunId();
        records.push_back(record);
    }
    // Fails on the third print of this publish, after two records were already written.
    printer.m_nFailAt = printer.m_nPrinted + 3;
    // The printer's runtime_error is expected to reach the caller as CPublishError.
    EXPECT_THROW(PublishSite(records, Options(site, &printer)), CPublishError);
    // The index and data file still hold the first publish's text, and the loop below checks that
    // no file named with ".~" was left in the site.
    EXPECT_EQ(ReadFile(site / "index.html"), index);
    EXPECT_EQ(ReadFile(site / "data/tanks-0.js"), data);
    for (const auto& entry : fs::recursive_directory_iterator(site)) {
        EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos)
            << entry.path() << " was left behind";
    }

    // Printing works again, because a count of 0 is never reached after an increment.
    printer.m_nFailAt = 0;
    const CPublishResult mended = PublishSite(records, Options(site, &printer));
    // The two made before the failure are made again: the list never claimed them.
    EXPECT_EQ(mended.m_nRecords, 6u);
    EXPECT_NE(ReadFile(site / "data/tanks-0.js"), data);
    // A further publish finds the site complete and writes nothing.
    EXPECT_EQ(PublishSite(records, Options(site, &printer)).m_nWritten, 0u);
}

TEST(PublishSiteTest, WithoutAPrinterRecordsAlreadyPublishedStayLinked) {
    CTestDir dir;
    const fs::path site = dir / "site";
    CFakePrinter printer;
    std::vector<CArchiveRecord> records = Archive();
    PublishSite(records, Options(site, &printer));
    records.push_back(ArchivedRun(ERun::Good, "Acme", "1 Quay", 1, "2026-06-01T10:00:00"));
    // No printer: the new GOOD test gets no record, yet none is removed. The six records printed
    // earlier stay, tank pages still link them, and they mark the new test as not published.
    const CPublishResult result = PublishSite(records, Options(site, nullptr));
    EXPECT_EQ(result.m_nRecords, 0u);
    EXPECT_EQ(result.m_nRemoved, 0u);
    std::size_t records_ = 0;
    for (const std::string& file : Files(site)) {
        records_ += file.rfind("records/", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(records_, 6u);
    bool linked = false;
    bool notPublished = false;
    for (const std::string& file : Files(site)) {
        if (file.rfind("tanks/", 0) == 0) {
            const std::string page = ReadFile(site / file);
            linked = linked || page.find("Record (PDF)") != std::string::npos;
            notPublished = notPublished || page.find("not published") != std::string::npos;
        }
    }
    EXPECT_TRUE(linked);
    EXPECT_TRUE(notPublished);
}

TEST(PublishSiteTest, PagesNoLongerPartOfTheSiteAreRemovedAfterTheIndex) {
    CTestDir dir;
    const fs::path site = dir / "site";
    std::vector<CArchiveRecord> records = Archive();
    // Published without a printer, so no records exist here and every file is a page, a data file,
    // the list or the lock.
    PublishSite(records, Options(site, nullptr));
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const CArchiveRecord& r) {
                                     return r.m_job.m_strSiteAddress == "3 Quay";
                                 }),
                  records.end());
    // The two tank pages and the site page of 3 Quay go, and four tanks now fill two data files
    // instead of three.
    const CPublishResult result = PublishSite(records, Options(site, nullptr));
    EXPECT_EQ(result.m_nRemoved, 3u + 1u /*a data file*/);
    // 16 files: 4 tank pages, 2 site pages, 2 data files and the six fixed files.
    EXPECT_EQ(Files(site).size(), 4u + 2u + 2u + 6u + 2u /*list and lock*/);
}

TEST(PublishSiteTest, OnlyANewOrEmptyFolderOrAnEarlierSiteIsPublishedInto) {
    CTestDir dir;
    const std::vector<CArchiveRecord> records = Archive();
    // A folder holding a file the program did not write is refused and left exactly as it was.
    fs::create_directories(dir / "papers");
    WriteFile(dir / "papers" / "notes.txt", "mine");
    EXPECT_THROW(PublishSite(records, Options(dir / "papers", nullptr)), CPublishError);
    EXPECT_EQ(Files(dir / "papers"), std::set<std::string>{"notes.txt"});

    // A path that is a regular file is refused too.
    WriteFile(dir / "file", "x");
    EXPECT_THROW(PublishSite(records, Options(dir / "file", nullptr)), CPublishError);

    // An empty folder is accepted and becomes a site.
    fs::create_directories(dir / "empty");
    EXPECT_NO_THROW(PublishSite(records, Options(dir / "empty", nullptr)));

    // A list that names a file outside the site is never followed.
    WriteFile(dir / "empty" / kSiteListName, "Zevodu site 1\n0000000000000000 ../papers/notes.txt\n");
    // The list entry points out of the site with ../, so publishing throws, and notes.txt keeps
    // its text.
    EXPECT_THROW(PublishSite(records, Options(dir / "empty", nullptr)), CPublishError);
    EXPECT_EQ(ReadFile(dir / "papers" / "notes.txt"), "mine");

    // Two publishes into one site at once: the second is refused.
    CSiteFiles writing((dir / "new").string(), {});
    // While writing is alive it holds the folder "new" for writing, so this publish into it
    // throws.
    EXPECT_THROW(PublishSite(records, Options(dir / "new", nullptr)), CPublishError);
}

// An archive that counts the runs read whole.
class CCountingArchive : public CArchive {
public:
    // Wraps a real SQLite archive and forwards every call to it; only Search adds to m_nWhole.
    explicit CCountingArchive(const std::string& file) : m_archive(OpenSqliteArchive(file)) {}
    void Save(const std::vector<CArchiveRecord>& records, ESend send) override {
        m_archive->Save(records, send);
    }
    std::vector<CArchiveRecord> Search(const CArchiveQuery& query) override {
        // Each record Search returns counts as one run read whole.
        std::vector<CArchiveRecord> found = m_archive->Search(query);
        m_nWhole += found.size();
        return found;
    }
    std::vector<CArchiveListing> ListRuns() override { return m_archive->ListRuns(); }
    long long Count() override { return m_archive->Count(); }
    std::string Where() const override { return m_archive->Where(); }

    std::unique_ptr<CArchive> m_archive;
    // Runs returned by Search since the last reset; the publish lambda zeroes it before each
    // publish.
    std::size_t m_nWhole = 0;
};

TEST(PublishSiteTest, PublishingAgainReadsWholeOnlyTheRunsThatChanged) {
    CTestDir dir;
    const fs::path site = dir / "site";
    CFakePrinter printer;
    CCountingArchive archive((dir / "archive.sqlite").string());
    std::vector<CArchiveRecord> records = Archive();
    // Saved straight into the wrapped archive, so saving adds nothing to the count.
    archive.m_archive->Save(records);
    // Resets the count and then publishes, so m_nWhole afterwards is the reads of that one
    // publish.
    const auto publish = [&](CRecordPrinter* print) {
        archive.m_nWhole = 0;
        return PublishArchive(archive, Options(site, print));
    };
    EXPECT_EQ(publish(&printer).m_nRecords, 6u);
    // The first publish reads all twelve runs whole.
    EXPECT_EQ(archive.m_nWhole, records.size());
    const std::string page = ReadFile(site / "index.html");

    // Unchanged runs are not read again and nothing is written.
    EXPECT_EQ(publish(&printer).m_nWritten, 0u);
    EXPECT_EQ(archive.m_nWhole, 0u);

    // Only the samples of a test changed: it is read whole and judged again, and no text of it
    // but the verdict has to tell.
    CArchiveRecord& test = records[3];
    // records[3] is the GOOD test of tank 2 at 1 Quay. Its samples become the FAIL series while
    // its stored status stays GOOD, so the FAIL in due.csv can only come from judging it again.
    test.m_samples = ArchivedRun(ERun::Fail, "Acme", "1 Quay", 2, test.m_strStarted).m_samples;
    archive.m_archive->Save({test});
    CPublishResult result = publish(&printer);
    EXPECT_EQ(archive.m_nWhole, 1u);
    EXPECT_EQ(result.m_nRecords, 1u);
    EXPECT_EQ(result.m_nDue, 1u);
    EXPECT_NE(ReadFile(site / "due.csv").find("last verdict FAIL"), std::string::npos);

    // A record that went missing is printed again from its run read whole.
    fs::remove(site / ("records/" + records[1].m_strRunId + ".pdf"));
    // Only records[1], the GOOD test of tank 1 at 1 Quay whose record file was removed, is read
    // and printed, and that record is the one file written.
    result = publish(&printer);
    EXPECT_EQ(archive.m_nWhole, 1u);
    EXPECT_EQ(result.m_nRecords, 1u);
    EXPECT_EQ(result.m_nWritten, 1u);

    // The list of a site published before runs were kept: every run read once more, no page
    // written again.
    std::string list = ReadFile(site / kSiteListName);
    // Replaces the first line with "Zevodu site 1" and keeps what follows up to the newline before
    // the first line starting with "run ", so every run line is dropped.
    list =
        "Zevodu site 1\n" + list.substr(list.find('\n') + 1, list.find("\nrun ") - list.find('\n'));
    WriteFile(site / kSiteListName, list);
    // All twelve runs are read once to rebuild the run lines, yet no page differs, so nothing is
    // written; the next publish reads none.
    EXPECT_EQ(publish(&printer).m_nWritten, 0u);
    EXPECT_EQ(archive.m_nWhole, records.size());
    EXPECT_EQ(publish(&printer).m_nWritten, 0u);
    EXPECT_EQ(archive.m_nWhole, 0u);

    // Another version of the program judges every run again.
    CPublishOptions upgraded = Options(site, nullptr);
    // Only the version differs from the earlier publishes.
    upgraded.m_strVersion = "1.4.1.0";
    archive.m_nWhole = 0;
    PublishArchive(archive, upgraded);
    EXPECT_EQ(archive.m_nWhole, records.size());

    // A kept run that is no line this program wrote is refused, not believed.
    list = ReadFile(site / kSiteListName);
    // The first GOOD status between tabs; its six characters "\tGOOD\t" are swapped for a status
    // that holds markup.
    const std::size_t status = list.find("\tGOOD\t");
    ASSERT_NE(status, std::string::npos);
    WriteFile(site / kSiteListName,
              list.substr(0, status) + "\tGOOD <b>\t" + list.substr(status + 6));
    // The altered line is refused with CPublishError rather than taken into a page.
    EXPECT_THROW(publish(nullptr), CPublishError);
}

TEST(PublishSiteTest, NeverWritesOverAFileTheProgramReads) {
    CTestDir dir;
    const fs::path site = dir / "site";
    PublishSite(Archive(), Options(site, nullptr));
    WriteFile(dir / "archive.sqlite", "kept");
    fs::remove(site / "due.csv");
    // due.csv is now a link to archive.sqlite, which is named as an input of this publish, so
    // writing due.csv would write into the archive.
    fs::create_symlink(dir / "archive.sqlite", site / "due.csv");
    CPublishOptions options = Options(site, nullptr);
    options.m_inputs = {{(dir / "archive.sqlite").string(), "the test archive"}};
    // The publish throws and the archive file keeps its content.
    EXPECT_THROW(PublishSite(Archive(), options), CPublishError);
    EXPECT_EQ(ReadFile(dir / "archive.sqlite"), "kept");
}

}  // namespace
}  // namespace zv
