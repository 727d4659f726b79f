// The published site as the office opens it: a known job taken into the archive, published with
// its records, and opened from file:// in headless Chromium at a desk's and a phone's width.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <filesystem>
#include <fstream>

#include "archive/archive_feed.h"
#include "archive/archive_test_support.h"
#include "base/profile_reader.h"
#include "job/error_reporter.h"
#include "job/user_file.h"
#include "publish/due_list.h"
#include "publish/record_printer.h"
#include "publish/site_model.h"
#include "publish_test_support.h"
#include "chromium_page.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::ArchivedRun;
using testing::CChromiumPage;
using testing::ERun;
using testing::Series;

// Markup that would run script if it were inserted as HTML. It is archived as a customer name, and
// the tests expect it back as plain text.
constexpr const char* kHostile = "<img src=x onerror=alert(1)>";

// Turns every error the save reports into a non-fatal test failure carrying the reporter's text.
class CFailingReporter : public CErrorReporter {
public:
    void ReportError(const std::string& text) override { ADD_FAILURE() << text; }
};

// The job: tank 1 GOOD, tank 2 FAIL, tank 3 a reference only, tank 4 nothing.
std::string SaveKnownJob(const fs::path& folder) {
    // Three tanks get an 11-point reference series. The first two also get a 20-point test series
    // and the verdict words GOOD and FAIL. All three are dated 03/04/26 at 10:15AM. Tank 4 is
    // never filled, so the index shows only three Harbour Road tanks.
    CJobData job;
    job.m_strCustName = "Harbour Fuel Ltd";
    job.m_strSiteAddress = "1 Harbour Road";
    job.m_strSiteCity = "Springfield";
    job.m_strSiteState = "IL";
    CTankArray tanks;
    const std::pair<double, const char*> tests[] = {{110.0, "GOOD"}, {300.0, "FAIL"}};
    for (int t = 0; t < 3; ++t) {
        CTankInfo& tank = tanks[static_cast<std::size_t>(t)];
        tank.m_strDescription = "Tank " + std::to_string(t + 1) + " diesel";
        tank.m_listReference = Series(11, 100.0, 50.0);
        if (t < 2) {
            tank.m_listTest = Series(20, tests[t].first, 52.0);
            tank.SetResultWord(tests[t].second);
        }
        tank.m_strTestDate = "03/04/26";
        tank.m_strTestTime = "10:15AM";
    }
    const std::string path = (folder / "harbour.usr").string();
    CFailingReporter reporter;
    EXPECT_TRUE(SaveUserFile(path, job, tanks, reporter));
    return path;
}

class PublishedSiteTest : public ::testing::Test {
protected:
    // Everything is built once and shared by the tests through statics. The offscreen platform is
    // set before the application is made. The job is saved and imported into a private archive,
    // two more records are added, and all records are read back as publish runs. The site is
    // published for a fixed day, and only then is the browser started.
    static void SetUpTestSuite() {
        // Qt requires argc and argv to stay valid while the application lives, hence the statics.
        static int argc = 1;
        static char name[] = "publish_browser_tests";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        s_app = new QGuiApplication(argc, argv);
        s_home = new testing::CPrivateHome;
        const fs::path jobs = s_home->Dir() / "jobs";
        fs::create_directories(jobs);
        SaveKnownJob(jobs);
        std::unique_ptr<CArchive> archive = OpenSqliteArchive(s_home->File());
        const CImportResult taken =
            ImportFolders(*archive, {jobs.string()}, CEngineSettings{}, {"sim", "", "1.4.0.0"});
        // A failed ASSERT here only returns from SetUpTestSuite, so the steps after it are
        // skipped.
        ASSERT_EQ(taken.m_nJobs, 1);
        // An earlier test of tank 1 that a retest replaced, and a customer who typed markup.
        CArchiveRecord replaced =
            ArchivedRun(ERun::Fail, "Harbour Fuel Ltd", "1 Harbour Road", 1, "2026-03-04T09:00:00");
        replaced.m_job.m_strSiteState = "IL";
        // The replaced FAIL starts at 09:00 on the same day as the imported tank 1 test at 10:15,
        // so tank 1 gets three runs. The hostile customer is at a second site, giving 2 sites and
        // 4 tanks.
        archive->Save({replaced,
                       ArchivedRun(ERun::Good, kHostile, "7 Quay", 2, "2026-02-01T09:00:00")});
        for (CArchiveRecord& record : archive->Search({})) {
            s_records.push_back(record);
        }
        std::vector<CPublishRun> runs;
        for (const CArchiveRecord& record : s_records) {
            runs.push_back(PublishRunFromRecord(record));
            // Until the archive marks them, the replaced test is marked here.
            runs.back().m_bSuperseded = record.m_strStarted == "2026-03-04T09:00:00";
        }
        CReportRecordPrinter printer(CEngineSettings{}, "1.4.0.0");
        CPublishOptions options;
        options.m_strFolder = (s_home->Dir() / "site").string();
        options.m_nIntervalDays = 365;
        // A fixed today keeps the day counts stable. Tanks 2 and 3 from 2026-03-04 are due from
        // that day, which is 27 + 30 + 31 + 15 = 103 days back.
        options.m_nToday = DayNumber("2026-06-15").value();
        options.m_strVersion = "1.4.0.0";
        options.m_printer = &printer;
        options.m_nPrintThreads = 2;  // as on the tester's two cores
        s_result = PublishRuns(s_records, std::move(runs), options);
        s_page = new CChromiumPage;
    }
    // Deletes in the reverse order of creation, stopping the browser before the home and the
    // application go.
    static void TearDownTestSuite() {
        delete s_page;
        delete s_home;
        delete s_app;
    }

    // Each test starts at desk size with no errors carried over. TearDown then fails the test for
    // any error the page logged during it.
    void SetUp() override {
        ASSERT_EQ(s_page->Problem(), "");
        s_page->ClearErrors();
        ASSERT_TRUE(s_page->Resize(1280, 800));
    }
    void TearDown() override { EXPECT_EQ(s_page->Errors(), std::vector<std::string>()); }

    static std::string Url(const std::string& path) {
        return "file://" + (s_home->Dir() / "site" / path).string();
    }
    static std::string Text(const std::string& expression) {
        return s_page->Evaluate(expression).toString().toStdString();
    }
    // -1 when the evaluation failed or gave no number, which never equals the counts the tests
    // expect.
    static int Number(const std::string& expression) {
        return s_page->Evaluate(expression).toInt(-1);
    }
    // Builds the tank page name from the hex FNV-1a hash of the Harbour Road site's key, followed
    // by the tank number. Gives an empty path if no record is at that address.
    static std::string TankPage(int tank) {
        for (const CArchiveRecord& record : s_records) {
            if (record.m_job.m_strSiteAddress == "1 Harbour Road") {
                return "tanks/" + HexId(Fnv1a(SiteKey(SiteLine(record.m_job)))) + "-" +
                       std::to_string(tank) + ".html";
            }
        }
        return {};
    }
    // Sets a filter's value as the user would and lets the list follow it.
    static void Filter(const std::string& id, const std::string& value) {
        s_page->Evaluate("(() => { const f = document.getElementById('" + id + "'); f.value = '" +
                         value + "'; f.dispatchEvent(new Event(f.tagName === 'SELECT' ? 'change' : 'input')); })()");
    }

    static inline QGuiApplication* s_app = nullptr;
    static inline testing::CPrivateHome* s_home = nullptr;
    static inline std::vector<CArchiveRecord> s_records;
    static inline CPublishResult s_result;
    static inline CChromiumPage* s_page = nullptr;
};

// 2 sites and 4 tanks. FAIL leaves 1 of 4. "harbour" matches "Harbour Fuel Ltd" despite its case,
// leaving 3. Of those three, only tanks 2 and 3, due since 2026-03-04, are due by 2026-03-31.
TEST_F(PublishedSiteTest, IndexListsTheJobsSitesAndVerdictsAndTheFilterNarrowsThem) {
    EXPECT_EQ(s_result.m_nSites, 2u);
    EXPECT_EQ(s_result.m_nTanks, 4u);
    ASSERT_TRUE(s_page->Open(Url("index.html")));
    EXPECT_EQ(Text("document.documentElement.lang"), "en");
    EXPECT_EQ(Number("document.querySelectorAll('#tanks tbody tr').length"), 4);
    EXPECT_EQ(Text("[...document.querySelectorAll('#tanks tbody tr')].map(r => r.cells[1].textContent + ' ' + r.cells[2].textContent + ' ' + r.cells[4].textContent).join('|')"),
              "1 Harbour Road, Springfield, IL Tank 1 GOOD|1 Harbour Road, Springfield, IL Tank 2 FAIL|"
              "1 Harbour Road, Springfield, IL Tank 3 no test|7 Quay, Springfield Tank 2 GOOD");
    Filter("f-verdict", "FAIL");
    EXPECT_EQ(Number("document.querySelectorAll('#tanks tbody tr').length"), 1);
    EXPECT_EQ(Text("document.getElementById('count').textContent"), "1 of 4 tanks");
    Filter("f-verdict", "");
    Filter("f-customer", "harbour");
    EXPECT_EQ(Number("document.querySelectorAll('#tanks tbody tr').length"), 3);
    Filter("f-due", "2026-03-31");
    EXPECT_EQ(Text("[...document.querySelectorAll('#tanks tbody tr')].map(r => r.cells[2].textContent).join(',')"),
              "Tank 2,Tank 3");
    // The column headings sort: the site's tanks by tank number, the highest first.
    Filter("f-due", "");
    // Two clicks on the tank heading leave it descending, so Tank 3 of the filtered Harbour rows
    // comes first.
    s_page->Evaluate("document.querySelector('th[data-sort=tank] button').click()");
    s_page->Evaluate("document.querySelector('th[data-sort=tank] button').click()");
    EXPECT_EQ(Text("document.querySelector('th[data-sort=tank]').getAttribute('aria-sort')"),
              "descending");
    EXPECT_EQ(Text("document.querySelector('#tanks tbody tr').cells[2].textContent"), "Tank 3");

    ASSERT_TRUE(s_page->Open(Url("due.html")));
    // The second cell is days overdue: 103 for both the failed tank and the reference-only tank.
    EXPECT_EQ(Text("[...document.querySelectorAll('#tanks tbody tr')].map(r => r.cells[4].textContent + ':' + r.cells[1].textContent).join(',')"),
              "Tank 2:103,Tank 3:103");
}

// Tank 1 shows the replaced FAIL, the imported reference and the imported GOOD test, with only the
// FAIL in a superseded row. The chart draws two points.
TEST_F(PublishedSiteTest, TankHistoryShowsEveryRunWithTheSupersededMarked) {
    ASSERT_TRUE(s_page->Open(Url(TankPage(1))));
    EXPECT_EQ(Number("document.querySelectorAll('#runs tbody tr').length"), 3);
    EXPECT_EQ(Text("[...document.querySelectorAll('#runs tbody tr')].map(r => r.cells[2].textContent + ' ' + r.cells[4].textContent + ' ' + r.cells[7].textContent).join('|')"),
              "test FAIL superseded|reference OK no|test GOOD no");
    EXPECT_EQ(Number("document.querySelectorAll('#runs tr.superseded').length"), 1);
    EXPECT_EQ(Number("document.querySelectorAll('svg.chart circle').length"), 2);
    EXPECT_EQ(Text("document.querySelector('h1').textContent"),
              "Tank 1 at 1 Harbour Road, Springfield, IL");
}

TEST_F(PublishedSiteTest, RecordLinkOpensThePdfOfTheTest) {
    ASSERT_TRUE(s_page->Open(Url(TankPage(2))));
    const std::string href = Text("document.querySelector('a[type=\"application/pdf\"]').href");
    ASSERT_EQ(href.rfind("file://", 0), 0u);
    std::ifstream pdf(href.substr(7), std::ios::binary);
    std::string head(5, '\0');
    pdf.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    ASSERT_TRUE(s_page->Open(href));
    EXPECT_EQ(Text("document.contentType"), "application/pdf");
    ASSERT_TRUE(s_page->Open(Url(TankPage(3))));
    EXPECT_EQ(Number("document.querySelectorAll('a[type=\"application/pdf\"]').length"), 0);
}

// Only the hostile customer's row contains "onerror". Its cell text must equal the raw markup, and
// no img may appear on the index, on the site page it links to, or on that page's first linked
// page.
TEST_F(PublishedSiteTest, ACustomerTypedAsMarkupShowsAsTextAndAddsNoElement) {
    ASSERT_TRUE(s_page->Open(Url("index.html")));
    Filter("f-customer", "onerror");
    EXPECT_EQ(Number("document.querySelectorAll('#tanks tbody tr').length"), 1);
    EXPECT_EQ(Text("document.querySelector('#tanks tbody tr').cells[0].textContent"), kHostile);
    EXPECT_EQ(Number("document.querySelectorAll('img').length"), 0);
    const std::string site = Text("document.querySelector('#tanks tbody tr').cells[1].querySelector('a').href");
    ASSERT_TRUE(s_page->Open(site));
    EXPECT_EQ(Text("document.querySelector('dd').textContent"), kHostile);
    EXPECT_EQ(Number("document.querySelectorAll('img, script').length"), 0);
    ASSERT_TRUE(s_page->Open(Text("document.querySelector('td a').href")));
    EXPECT_EQ(Number("document.querySelectorAll('img, script').length"), 0);
}

// At 1280x800 and 390x844, each page must not scroll sideways and must keep a body font of at
// least 15 px. A viewport screenshot of the Harbour filter is then written to the working folder,
// and at desk width it is also copied to a named folder.
TEST_F(PublishedSiteTest, PagesFitADeskAndAPhone) {
    const fs::path pictures = fs::current_path();
    for (const int width : {1280, 390}) {
        ASSERT_TRUE(s_page->Resize(width, width > 600 ? 800 : 844));
        for (const std::string& page : {std::string("index.html"), TankPage(1)}) {
            ASSERT_TRUE(s_page->Open(Url(page)));
            // Nothing but the tables' own scrolling boxes is wider than the window.
            EXPECT_LE(Number("document.documentElement.scrollWidth"), width) << page;
            EXPECT_GE(Number("parseFloat(getComputedStyle(document.body).fontSize)"), 15) << page;
        }
        ASSERT_TRUE(s_page->Open(Url("index.html")));
        Filter("f-customer", "Harbour");
        const QByteArray png = s_page->Screenshot(false);
        ASSERT_GT(png.size(), 1000);
        const std::string name = "office-view-" + std::to_string(width) + ".png";
        std::ofstream(pictures / name, std::ios::binary).write(png.constData(), png.size());
        // The README's picture is made here: ZEVODU_README_PICTURES names the folder.
        if (const char* folder = std::getenv("ZEVODU_README_PICTURES"); folder && width == 1280) {
            std::ofstream(fs::path(folder) / "office-view.png", std::ios::binary)
                .write(png.constData(), png.size());
        }
    }
}

}  // namespace
}  // namespace zv
