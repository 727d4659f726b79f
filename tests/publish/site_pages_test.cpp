/*
 * Tests the pieces that turn runs into page text. HtmlText, JsString and PageNumber escape and
 * format values; PublishRunFromRecord takes a run from an archived record; BuildPublishModel
 * groups runs into sites and tanks. IndexPage, DuePage, SitePage, TankPage, TankDataFiles and
 * RatioChart then render that model. Most tests use HostileModel, whose customer name is markup,
 * to check that job text never becomes markup in a page or a data file. They also use Context,
 * whose callback decides whether a run's record is linked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "publish/html_text.h"
#include "publish/site_model.h"
#include "publish/site_pages.h"
#include "publish_test_support.h"

namespace zv {
namespace {

using testing::ArchivedRun;
using testing::ERun;

// Markup with an event attribute, used as a customer name; every page and data file must show it
// only escaped.
constexpr const char* kHostile = "<img src=x onerror=alert(1)>";

TEST(HtmlTextTest, JobTextsNeverBecomeMarkup) {
    // Angle brackets become entities and the text between them is kept.
    EXPECT_EQ(HtmlText(kHostile), "&lt;img src=x onerror=alert(1)&gt;");
    // Both kinds of quote and the ampersand become entities, so the text can sit inside an
    // attribute value quoted either way.
    EXPECT_EQ(HtmlText("\"a\" & 'b'"), "&quot;a&quot; &amp; &#39;b&#39;");
    // An old job's Windows-1252 byte becomes the character it stood for, in UTF-8.
    EXPECT_EQ(HtmlText("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(JsString("</script><b>\"\\"), "\"\\u003c/script\\u003e\\u003cb\\u003e\\\"\\\\\"");
    EXPECT_EQ(JsString("a\xE2\x80\xA8" "b\nc"), "\"a\\u2028b\\u000ac\"");
    // Rounds to the given places, so 1.234 gives "1.23", while a NaN gives empty text.
    EXPECT_EQ(PageNumber(1.234, 2), "1.23");
    EXPECT_EQ(PageNumber(std::nan(""), 2), "");
}

// One tank, tank 1 at 1 Harbour Road, with four runs in this input order: a reference at 09:00, a
// FAIL at 09:30, a GOOD at 09:10 marked superseded, and a test the next day with no reference and
// NaN ratios.
CPublishModel HostileModel() {
    std::vector<CPublishRun> runs;
    runs.push_back(PublishRunFromRecord(
        ArchivedRun(ERun::Reference, kHostile, "1 Harbour Road", 1, "2026-01-05T09:00:00")));
    runs.push_back(PublishRunFromRecord(
        ArchivedRun(ERun::Fail, kHostile, "1 Harbour Road", 1, "2026-01-05T09:30:00")));
    CPublishRun superseded = PublishRunFromRecord(
        ArchivedRun(ERun::Good, kHostile, "1 Harbour Road", 1, "2026-01-05T09:10:00"));
    superseded.m_bSuperseded = true;
    runs.push_back(superseded);
    runs.push_back(PublishRunFromRecord(
        ArchivedRun(ERun::NoReference, kHostile, "1 Harbour Road", 1, "2026-01-06T09:00:00")));
    return BuildPublishModel(runs, 365);
}

// A record's page is named by its run's own id; an id that is no UUID (a server's row is not
// ours to trust as a file name) never reaches a path. The run's tester and whether a later run
// replaced it come with it.
TEST(PublishRunTest, TakesTheRunsOwnIdTesterAndSupersededMark) {
    CArchiveRecord record = ArchivedRun(ERun::Good, "Acme", "1 Harbour Road", 1, "2026-01-05T09:10:00");
    record.m_strTester = "9b2e4d10-5c3a-4f6e-8d7b-0a1c2e3f4a5b";
    record.m_bSuperseded = true;
    const CPublishRun run = PublishRunFromRecord(record);
    EXPECT_EQ(run.m_strRunId, record.m_strRunId);
    EXPECT_EQ(run.m_strTester, record.m_strTester);
    EXPECT_TRUE(run.m_bSuperseded);
    // A path with ../, an empty id, and an upper-case UUID followed by a path part each come out
    // as a nonempty string of lowercase hex digits only.
    for (const char* id : {"../../index", "", "9B2E4D10-5C3A-4F6E-8D7B-0A1C2E3F4A5B/x"}) {
        record.m_strRunId = id;
        const std::string made = PublishRunFromRecord(record).m_strRunId;
        EXPECT_EQ(made.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        EXPECT_FALSE(made.empty()) << id;
    }
    // A tester holding a newline and markup is dropped to empty rather than carried into a page.
    record.m_strTester = "tester\n<b>";
    EXPECT_EQ(PublishRunFromRecord(record).m_strTester, "");
}

// Pages dated 2026-06-15 with one data file; a run's record is linked unless m_strNoRecord gives a
// reason there is none.
CPageContext Context() {
    CPageContext context;
    context.m_strVersion = "1.4.0.0";
    context.m_strToday = "2026-06-15";
    context.m_nIntervalDays = 365;
    context.m_nChunks = 1;
    context.m_recordShown = [](const CPublishRun& run) {
        return run.m_strNoRecord.empty() ? ERecordShown::Linked : ERecordShown::NoRecord;
    };
    return context;
}

TEST(SitePagesTest, EveryPageIsPlainAccessibleAndUnderItsPolicy) {
    const CPublishModel model = HostileModel();
    ASSERT_EQ(model.m_sites.size(), 1u);
    ASSERT_EQ(model.m_tanks.size(), 1u);
    const CPageContext context = Context();
    // All four page kinds are built from the same single-site, single-tank model.
    const std::string pages[] = {IndexPage(model, context), DuePage(model, context),
                                 SitePage(model, model.m_sites[0], context),
                                 TankPage(model, model.m_tanks[0], context)};
    for (const std::string& page : pages) {
        EXPECT_NE(page.find("<html lang=\"en\">"), std::string::npos);
        EXPECT_NE(page.find("<meta name=\"viewport\""), std::string::npos);
        // Each page carries kPagePolicy as a meta content value.
        EXPECT_NE(page.find(std::string("content=\"") + kPagePolicy + "\""), std::string::npos);
        EXPECT_NE(page.find("<h1>"), std::string::npos);
        // The customer name must appear only escaped: no raw <img and no unescaped tail of its
        // tag.
        EXPECT_EQ(page.find("<img"), std::string::npos);
        EXPECT_EQ(page.find("onerror=alert(1)>"), std::string::npos);
        // Nothing is loaded from elsewhere, and no style or script is written into the page.
        EXPECT_EQ(page.find("http:"), std::string::npos);
        EXPECT_EQ(page.find("https:"), std::string::npos);
        EXPECT_EQ(page.find("style="), std::string::npos);
        EXPECT_EQ(page.find("<script>"), std::string::npos);
    }
    for (const std::string& data : TankDataFiles(model, 500)) {
        EXPECT_EQ(data.find('<'), std::string::npos);
        EXPECT_NE(data.find("\\u003cimg src=x onerror=alert(1)\\u003e"), std::string::npos);
    }
}

TEST(SitePagesTest, TankPageShowsEveryRunWithItsRecordOrWhyNone) {
    const CPublishModel model = HostileModel();
    const std::string page = TankPage(model, model.m_tanks[0], Context());
    const std::string table = page.substr(page.find("<table id=\"runs\">"));
    // Matches the id cell of each run row: group 1 is present only on superseded rows, and group 2
    // is the id of 16 to 36 hex digits and dashes.
    const std::regex row("<tr( class=\"superseded\")?><td class=\"id\">([0-9a-f-]{16,36})</td>");
    std::vector<std::string> ids;
    std::size_t superseded = 0;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator();
         ++it) {
        ids.push_back((*it)[2]);
        superseded += (*it)[1].matched ? 1 : 0;
    }
    // All four runs are listed, the superseded one included, and exactly one row is marked.
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(superseded, 1u);
    // Oldest first.
    EXPECT_EQ(ids[0], model.m_runs[0].m_strRunId);
    // ids[1] is m_runs[2], the 09:10 GOOD that was added third, which shows the rows follow start
    // time rather than the model's run order.
    EXPECT_EQ(ids[1], model.m_runs[2].m_strRunId);
    EXPECT_NE(table.find("<span class=\"mark\">superseded</span>"), std::string::npos);
    // The FAIL at m_runs[1] has no m_strNoRecord, so Context links its record by run id, relative
    // to the tank page's folder.
    EXPECT_NE(table.find("<a href=\"../records/" + model.m_runs[1].m_strRunId +
                         ".pdf\" type=\"application/pdf\">Record (PDF)</a>"),
              std::string::npos);
    // The test without reference samples shows this reason instead of a link.
    EXPECT_NE(table.find("No record: the archive keeps no reference samples for this test"),
              std::string::npos);
    EXPECT_NE(table.find("<span class=\"verdict verdict-bad\">FAIL</span>"), std::string::npos);
    // The last verdict is that of the retest without a reference: no verdict, never GOOD.
    EXPECT_NE(model.m_tanks[0].m_due.m_strLastVerdict, "GOOD");
    EXPECT_NE(model.m_tanks[0].m_due.m_strLastVerdict, "");
}

TEST(SitePagesTest, ChartDrawsBothRatiosOfTheTestsNotSuperseded) {
    const CPublishModel model = HostileModel();
    const std::string chart = RatioChart(model, model.m_tanks[0]);
    EXPECT_NE(chart.find("<svg class=\"chart\""), std::string::npos);
    EXPECT_NE(chart.find("role=\"img\""), std::string::npos);
    // The FAIL's two points; the superseded GOOD and the test without ratios are not drawn.
    EXPECT_NE(chart.find("12.5 kHz: 3.00</title>"), std::string::npos);
    EXPECT_NE(chart.find("25 kHz: 1.20</title>"), std::string::npos);
    EXPECT_EQ(chart.find(": 1.10</title>"), std::string::npos);

    // A model whose only run is a reference has no ratio to draw, so the chart is replaced by a
    // sentence.
    std::vector<CPublishRun> references = {PublishRunFromRecord(
        ArchivedRun(ERun::Reference, "Acme", "2 Quay", 3, "2026-01-05T09:00:00"))};
    const CPublishModel none = BuildPublishModel(references, 365);
    EXPECT_EQ(RatioChart(none, none.m_tanks[0]),
              "<p>No test of this tank has a mean ratio to draw.</p>\n");
}

TEST(SiteModelTest, SitesAreMatchedWholeWithoutRegardToCaseAndRunsOfNoJobLeftOut) {
    std::vector<CPublishRun> runs = {
        PublishRunFromRecord(ArchivedRun(ERun::Good, "Acme", "1 Harbour Road", 2, "2026-01-05T09:00:00")),
        PublishRunFromRecord(ArchivedRun(ERun::Good, "Acme Fuel", "1 HARBOUR ROAD", 2, "2026-02-05T09:00:00")),
        PublishRunFromRecord(ArchivedRun(ERun::Good, "Acme", "11 Harbour Road", 2, "2026-01-05T09:00:00")),
        PublishRunFromRecord(ArchivedRun(ERun::Good, "", "", 0, "2026-01-05T09:00:00")),
    };
    const CPublishModel model = BuildPublishModel(runs, 365);
    // 1 Harbour Road and 1 HARBOUR ROAD are one site whatever the case, 11 Harbour Road is another
    // despite the shared text, and the run with no customer, site or tank joins no site.
    ASSERT_EQ(model.m_sites.size(), 2u);
    EXPECT_EQ(model.m_nRunsOfNoJob, 1u);
    const CPublishSite& first = model.m_sites[0];
    EXPECT_EQ(first.m_strCustomer, "Acme Fuel");  // of its latest run
    ASSERT_EQ(first.m_tanks.size(), 1u);
    // Both runs of tank 2 at the merged site, one from each customer name, belong to one tank.
    EXPECT_EQ(model.m_tanks[first.m_tanks[0]].m_runs.size(), 2u);
    // The tank's page id is 16 hex digits, a hyphen and the tank number.
    EXPECT_TRUE(std::regex_match(model.m_tanks[first.m_tanks[0]].m_strPageId,
                                 std::regex("[0-9a-f]{16}-2")));
    EXPECT_NE(model.m_sites[0].m_strId, model.m_sites[1].m_strId);
}

}  // namespace
}  // namespace zv
