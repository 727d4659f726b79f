// The archive on both backends: what goes in comes out whole, the natural key keeps runs
// single, searches find what they ask for, writers side by side lose nothing, a killed writer
// leaves whole records and a newer archive is left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <thread>

#include "archive/archive.h"
#include "archive/sql_link.h"
#include "archive_test_support.h"
#include "base/c_locale.h"
#include "base/profile_reader.h"
#include "job/run_identity.h"

namespace zv {
namespace {

using testing::CPrivateHome;
using testing::MakeRecord;

using testing::BackendName;
using testing::EBackend;

// The same double, bit for bit in value; NaN is the same as NaN.
bool Same(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : a == b;
}

void ExpectSameSamples(const CSampleList& a, const CSampleList& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(Same(a[i].m_dBand12k, b[i].m_dBand12k)) << i;
        EXPECT_TRUE(Same(a[i].m_dBand25k, b[i].m_dBand25k)) << i;
    }
}

void ExpectSameRatio(double a, double b) {
    EXPECT_TRUE(Same(a, b)) << a << " " << b;
}

void ExpectSameRecord(const CArchiveRecord& a, const CArchiveRecord& b) {
    EXPECT_EQ(a.m_strRunId, b.m_strRunId);
    EXPECT_EQ(a.m_strTester, b.m_strTester);
    EXPECT_EQ(a.m_strReplaces, b.m_strReplaces);
    EXPECT_EQ(a.m_bSuperseded, b.m_bSuperseded);
    EXPECT_EQ(a.m_job, b.m_job);
    EXPECT_EQ(a.m_nTank, b.m_nTank);
    EXPECT_EQ(a.m_strDescription, b.m_strDescription);
    EXPECT_EQ(a.m_dBeginBottlePressure, b.m_dBeginBottlePressure);
    EXPECT_EQ(a.m_dEndBottlePressure, b.m_dEndBottlePressure);
    EXPECT_EQ(a.m_dBeginTankPressure, b.m_dBeginTankPressure);
    EXPECT_EQ(a.m_dEndTankPressure, b.m_dEndTankPressure);
    EXPECT_EQ(a.m_kind, b.m_kind);
    EXPECT_EQ(a.m_strStarted, b.m_strStarted);
    EXPECT_EQ(a.m_strEnded, b.m_strEnded);
    ExpectSameSamples(a.m_samples, b.m_samples);
    ExpectSameSamples(a.m_reference, b.m_reference);
    EXPECT_EQ(a.m_strStatus, b.m_strStatus);
    EXPECT_EQ(a.m_thresholds, b.m_thresholds);
    EXPECT_EQ(a.m_bands, b.m_bands);
    ExpectSameRatio(a.m_dMeanRatio12k, b.m_dMeanRatio12k);
    ExpectSameRatio(a.m_dMeanRatio25k, b.m_dMeanRatio25k);
    EXPECT_EQ(a.m_strBoardKind, b.m_strBoardKind);
    EXPECT_EQ(a.m_strBoardDevice, b.m_strBoardDevice);
    EXPECT_EQ(a.m_strVersion, b.m_strVersion);
}

class ArchiveBackendTest : public ::testing::TestWithParam<EBackend> {
protected:
    void SetUp() override {
        if (GetParam() == EBackend::Postgres) {
            ZV_NEED_SERVER(testing::TestServer(), "ZEVODU_TEST_PG");
            m_schema = std::make_unique<testing::CScratchSchema>(testing::TestServer());
        }
    }

    // A connection of its own, as a second tester would have.
    std::unique_ptr<CArchive> Open() {
        return GetParam() == EBackend::Sqlite ? OpenSqliteArchive(m_home.File())
                                              : OpenServerArchive(m_schema->Url());
    }
    std::unique_ptr<CSqlLink> Link() {
        return GetParam() == EBackend::Sqlite ? OpenSqliteLink(m_home.File())
                                              : OpenPostgresLink(m_schema->Url());
    }

    CPrivateHome m_home;
    std::unique_ptr<testing::CScratchSchema> m_schema;
};

TEST_P(ArchiveBackendTest, RecordComesBackWhole) {
    CArchiveRecord record =
        MakeRecord("/home/tech/jobs/O'Brien; \"North\"\\yard.usr", 3, "2026-05-04T14:05:00",
                   "Zoë \"Quotes\"; O'Brien \\ Söhne", "Čakovec; Straße 5\\b");
    record.m_job.m_strContName = "Tenvik; 'Service' \"Ltd\"";
    record.m_job.m_strOperator = "Jürgen Ørsted";
    record.m_job.m_strCertification = "CERT-\\42; \"A\"";
    record.m_job.m_strSiteZip = "10115";
    record.m_dBeginBottlePressure = 2.5;
    record.m_dEndTankPressure = 0.1 + 0.2;
    record.m_strEnded = "2026-05-04T14:07:01";
    record.m_samples.push_back({1.0 / 3.0, 1e-300});
    record.m_samples.push_back({std::nan(""), 7.0});
    record.m_thresholds.m_dLeak = 1.75;
    record.m_thresholds.m_nMax = 7;
    record.m_bands = CArchiveBands{190, 42, 380, 44};
    record.m_dMeanRatio25k = std::nan("");
    record.m_strBoardKind = "sound card";
    record.m_strBoardDevice = "hw:CARD=USB,DEV=0";
    record.m_strTester = "9b2e4d10-5c3a-4f6e-8d7b-0a1c2e3f4a5b";
    record.m_strReplaces = "0f6c8a2e-1b3d-4e5f-9a7b-c1d2e3f40516";
    std::unique_ptr<CArchive> archive = Open();
    archive->Save({record});

    const auto found = Open()->Search({});
    ASSERT_EQ(found.size(), 1u);
    ExpectSameRecord(found.front(), record);
}

const std::string kTesterA = "9b2e4d10-5c3a-4f6e-8d7b-0a1c2e3f4a5b";
const std::string kTesterB = "3c1d5e7f-9a0b-4c2d-8e4f-6a8b0c2d4e6f";

// A run is known by its id: kept again from any file, at any start, it updates its record;
// runs of their own stay apart even where job path, tank, kind and minute agree.
TEST_P(ArchiveBackendTest, TheRunIdKeysEachRecord) {
    std::unique_ptr<CArchive> archive = Open();
    CArchiveRecord run = MakeRecord("/jobs/a.usr", 1, "2026-01-02T09:00:00");
    run.m_strTester = kTesterA;
    archive->Save({run});
    archive->Save({run});
    EXPECT_EQ(archive->Count(), 1);

    // Saved As, moved or corrected: the record follows the job's latest file. A record that
    // names no tester (a job saved again by an older reader) keeps the tester it named.
    CArchiveRecord moved = run;
    moved.m_job.m_strUserFile = "/jobs/2026/a.usr";
    moved.m_strDescription = "Petrol 5000 l";
    moved.m_strTester.clear();
    Open()->Save({moved});
    auto found = archive->Search({});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].m_job.m_strUserFile, "/jobs/2026/a.usr");
    EXPECT_EQ(found[0].m_strDescription, "Petrol 5000 l");
    EXPECT_EQ(found[0].m_strTester, kTesterA);

    // Another tester with the same job path, tank and minute: a run of its own.
    CArchiveRecord other = MakeRecord("/jobs/2026/a.usr", 1, "2026-01-02T09:00:00");
    other.m_strTester = kTesterB;
    other.m_strStatus = "FAIL";
    Open()->Save({other});
    found = archive->Search({});
    ASSERT_EQ(found.size(), 2u);
    std::set<std::pair<std::string, std::string>> testers;
    for (const CArchiveRecord& record : found) {
        testers.insert({record.m_strTester, record.m_strStatus});
    }
    EXPECT_EQ(testers, (std::set<std::pair<std::string, std::string>>{{kTesterA, "GOOD"},
                                                                      {kTesterB, "FAIL"}}));

    // A record without its run id is refused, and the save it came with keeps nothing.
    CArchiveRecord nameless = MakeRecord("/jobs/b.usr", 2, "2026-01-03T09:00:00");
    nameless.m_strRunId.clear();
    EXPECT_THROW(archive->Save({MakeRecord("/jobs/b.usr", 1, "2026-01-03T09:00:00"), nameless}),
                 CArchiveError);
    EXPECT_EQ(archive->Count(), 2);
}

// A run that took another's place in its tank marks it superseded, whichever of the two is
// kept first (testers send their queues in any order); history shows both, the previous test
// only what still holds.
TEST_P(ArchiveBackendTest, ARunReplacedByALaterOneIsSuperseded) {
    CArchiveRecord first = MakeRecord("/j/a.usr", 2, "2026-03-01T10:00:00");
    CArchiveRecord cancelled = MakeRecord("/j/a.usr", 2, "2026-03-01T10:05:00");
    cancelled.m_strStatus = "INCOMPLETE";
    cancelled.m_strReplaces = first.m_strRunId;
    CArchiveRecord retest = MakeRecord("/j/a.usr", 2, "2026-03-01T10:10:00");
    retest.m_strStatus = "FAIL";
    retest.m_strReplaces = cancelled.m_strRunId;
    const CArchiveRecord lastYear = MakeRecord("/j/old.usr", 2, "2025-03-01T10:00:00");
    std::unique_ptr<CArchive> archive = Open();
    archive->Save({retest});
    archive->Save({lastYear, first});
    Open()->Save({cancelled});

    const auto history = archive->History("Main St 1, Springfield", 2);
    std::vector<std::pair<std::string, bool>> shown;
    for (const CArchiveRecord& record : history) {
        shown.push_back({record.m_strStatus, record.m_bSuperseded});
    }
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{
                         {"GOOD", false}, {"GOOD", true}, {"INCOMPLETE", true}, {"FAIL", false}}));

    const auto previous = archive->PreviousTest("Main St 1, Springfield", 2, "2026-03-02T00:00:00");
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(previous->m_strRunId, retest.m_strRunId);
    // The retest's own record names the one before it: last year's, past the superseded ones.
    const auto beforeRetest =
        archive->PreviousTest("Main St 1, Springfield", 2, "2026-03-02T00:00:00", retest.m_strRunId);
    ASSERT_TRUE(beforeRetest.has_value());
    EXPECT_EQ(beforeRetest->m_strRunId, lastYear.m_strRunId);
}

struct SearchCase {
    const char* name;
    CArchiveQuery query;
    std::vector<std::string> started;  // of the records found, in order
};

TEST_P(ArchiveBackendTest, SearchFiltersTheRuns) {
    std::unique_ptr<CArchive> archive = Open();
    CArchiveRecord fail = MakeRecord("/j/b.usr", 2, "2025-06-30T23:59:00", "ÖLWERK Süd", "Hafen 3");
    fail.m_strStatus = "FAIL";
    CArchiveRecord reference = MakeRecord("/j/a.usr", 1, "2025-06-01T08:00:00");
    reference.m_kind = ERunKind::Reference;
    reference.m_strStatus = "OK";
    archive->Save({MakeRecord("/j/a.usr", 1, "2025-06-01T08:00:00"), reference, fail,
                   MakeRecord("/j/c.usr", 1, "2025-07-01T00:00:00", "acme fuel", "Depot 100%"),
                   MakeRecord("/j/d.usr", 4, "2024-12-31T12:00:00", "Other", "Main St 1")});

    auto query = [](auto&& fill) {
        CArchiveQuery q;
        fill(q);
        return q;
    };
    const SearchCase cases[] = {
        {"all, oldest first",
         {},
         {"2024-12-31T12:00:00", "2025-06-01T08:00:00", "2025-06-01T08:00:00",
          "2025-06-30T23:59:00", "2025-07-01T00:00:00"}},
        {"customer in any case",
         query([](CArchiveQuery& q) { q.m_strCustomer = "ACME"; }),
         {"2025-06-01T08:00:00", "2025-06-01T08:00:00", "2025-07-01T00:00:00"}},
        {"customer beyond ASCII",
         query([](CArchiveQuery& q) { q.m_strCustomer = "ölwerk sÜd"; }),
         {"2025-06-30T23:59:00"}},
        {"site substring",
         query([](CArchiveQuery& q) { q.m_strSite = "main st"; }),
         {"2024-12-31T12:00:00", "2025-06-01T08:00:00", "2025-06-01T08:00:00"}},
        {"site holding a percent sign",
         query([](CArchiveQuery& q) { q.m_strSite = "100%"; }),
         {"2025-07-01T00:00:00"}},
        {"a percent sign is no wildcard",
         query([](CArchiveQuery& q) { q.m_strSite = "%"; }),
         {"2025-07-01T00:00:00"}},
        {"site city",
         query([](CArchiveQuery& q) { q.m_strSite = "SPRINGFIELD"; }),
         {"2024-12-31T12:00:00", "2025-06-01T08:00:00", "2025-06-01T08:00:00",
          "2025-06-30T23:59:00", "2025-07-01T00:00:00"}},
        {"tank", query([](CArchiveQuery& q) { q.m_tank = 4; }), {"2024-12-31T12:00:00"}},
        {"verdict in any case",
         query([](CArchiveQuery& q) { q.m_strVerdict = "fail"; }),
         {"2025-06-30T23:59:00"}},
        {"status of a reference",
         query([](CArchiveQuery& q) { q.m_strVerdict = "OK"; }),
         {"2025-06-01T08:00:00"}},
        {"verdict is a whole word", query([](CArchiveQuery& q) { q.m_strVerdict = "GOO"; }), {}},
        {"since includes its day",
         query([](CArchiveQuery& q) { q.m_strSince = "2025-07-01"; }),
         {"2025-07-01T00:00:00"}},
        {"until includes its whole day",
         query([](CArchiveQuery& q) { q.m_strUntil = "2025-06-30"; }),
         {"2024-12-31T12:00:00", "2025-06-01T08:00:00", "2025-06-01T08:00:00",
          "2025-06-30T23:59:00"}},
        {"since and until together",
         query([](CArchiveQuery& q) {
             q.m_strSince = "2025-01-01";
             q.m_strUntil = "2025-06-29";
             q.m_strVerdict = "good";
         }),
         {"2025-06-01T08:00:00"}},
        {"a quote in the text is only text",
         query([](CArchiveQuery& q) { q.m_strCustomer = "' OR '1'='1"; }),
         {}},
    };
    for (const SearchCase& c : cases) {
        std::vector<std::string> started;
        for (const CArchiveRecord& record : archive->Search(c.query)) {
            started.push_back(record.m_strStarted);
        }
        EXPECT_EQ(started, c.started) << c.name;
    }
}

// A reader that kept what it made of each run reads the listing, and then whole only the runs
// whose listing changed, by their ids.
TEST_P(ArchiveBackendTest, TheListingMarksEachRunsSamplesAndRunsAreReadByTheirIds) {
    std::unique_ptr<CArchive> archive = Open();
    CArchiveRecord first = MakeRecord("/j/a.usr", 1, "2025-06-01T08:00:00");
    CArchiveRecord second = MakeRecord("/j/a.usr", 2, "2025-06-02T08:00:00");
    CArchiveRecord third = MakeRecord("/j/b.usr", 1, "2025-06-03T08:00:00");
    archive->Save({third, first, second});

    const auto listed = [&archive] {
        std::map<std::string, std::string> marks;
        for (const CArchiveListing& run : archive->ListRuns()) {
            EXPECT_TRUE(run.m_record.m_samples.empty() && run.m_record.m_reference.empty());
            EXPECT_FALSE(run.m_strSamplesMark.empty());
            marks[run.m_record.m_strRunId] = run.m_strSamplesMark;
        }
        return marks;
    };
    std::map<std::string, CArchiveListing> listing;
    for (CArchiveListing& run : archive->ListRuns()) {
        listing[run.m_record.m_strRunId] = std::move(run);
    }
    ASSERT_EQ(listing.size(), 3u);
    for (CArchiveRecord& whole : archive->Search({})) {
        whole.m_samples.clear();
        whole.m_reference.clear();
        ExpectSameRecord(listing.at(whole.m_strRunId).m_record, whole);
    }
    if (GetParam() == EBackend::Sqlite) {
        EXPECT_EQ(listing.at(first.m_strRunId).m_strSamplesMark,
                  SamplesMark(first.m_samples, first.m_reference));
    }
    const auto before = listed();
    // The same samples give the same mark; a saved again run keeps it, one sample changed or
    // moved from test to reference changes it.
    EXPECT_EQ(before.at(first.m_strRunId), before.at(second.m_strRunId));
    archive->Save({first});
    EXPECT_EQ(listed(), before);
    second.m_samples[7].m_dBand25k += 1e-9;
    third.m_reference.push_back(third.m_samples.front());
    third.m_samples.pop_front();
    archive->Save({second, third});
    const auto after = listed();
    EXPECT_EQ(after.at(first.m_strRunId), before.at(first.m_strRunId));
    EXPECT_NE(after.at(second.m_strRunId), before.at(second.m_strRunId));
    EXPECT_NE(after.at(third.m_strRunId), before.at(third.m_strRunId));

    CArchiveQuery byIds;
    byIds.m_runIds = {third.m_strRunId, first.m_strRunId, "no-such-run"};
    const auto found = archive->Search(byIds);
    ASSERT_EQ(found.size(), 2u);
    ExpectSameRecord(found[0], first);
    ExpectSameRecord(found[1], third);
}

TEST_P(ArchiveBackendTest, HistoryAndPreviousTestMatchTheWholeSite) {
    std::unique_ptr<CArchive> archive = Open();
    CArchiveRecord old = MakeRecord("/j/2024.usr", 2, "2024-03-01T10:00:00", "A", "1 Harbour Road");
    old.m_strStatus = "FAIL";
    CArchiveRecord reference =
        MakeRecord("/j/2026.usr", 2, "2026-03-01T10:00:00", "A", "1 Harbour Road");
    reference.m_kind = ERunKind::Reference;
    reference.m_strStatus = "OK";
    // The same site written by another tester's hand.
    CArchiveRecord otherHand =
        MakeRecord("/k/y.usr", 2, "2025-06-01T10:00:00", "C", " 1  HARBOUR road ");
    otherHand.m_job.m_strSiteCity = "springfield ";
    otherHand.m_strStatus = "INPUT-FAILED";
    archive->Save({MakeRecord("/j/2026.usr", 2, "2026-03-01T10:00:00", "A", "1 Harbour Road"),
                   reference, old, otherHand,
                   MakeRecord("/j/2026.usr", 3, "2026-03-01T11:00:00", "A", "1 Harbour Road"),
                   MakeRecord("/k/x.usr", 2, "2025-01-01T10:00:00", "B", "11 Harbour Road")});

    struct Case {
        const char* site;
        std::vector<std::string> started;
    };
    const Case cases[] = {
        {"1 harbour road, SPRINGFIELD",
         {"2024-03-01T10:00:00", "2025-06-01T10:00:00", "2026-03-01T10:00:00",
          "2026-03-01T10:00:00"}},
        {"  1 Harbour   Road ,Springfield",
         {"2024-03-01T10:00:00", "2025-06-01T10:00:00", "2026-03-01T10:00:00",
          "2026-03-01T10:00:00"}},
        {"11 Harbour Road, Springfield", {"2025-01-01T10:00:00"}},
        {"1 Harbour Road", {}},  // the site is the whole line, its city too
        {"Harbour Road, Springfield", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> started;
        for (const CArchiveRecord& record : archive->History(c.site, 2)) {
            started.push_back(record.m_strStarted);
        }
        EXPECT_EQ(started, c.started) << c.site;
    }

    const auto previous =
        archive->PreviousTest("1 Harbour Road, Springfield", 2, "2026-03-01T10:00:00");
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(previous->m_strStatus, "INPUT-FAILED");
    EXPECT_EQ(SiteLine(previous->m_job), " 1  HARBOUR road , springfield ");
    EXPECT_FALSE(
        archive->PreviousTest("1 Harbour Road, Springfield", 2, "2024-03-01T10:00:00").has_value());
    EXPECT_FALSE(archive->PreviousTest("", 2, "2027-01-01T00:00:00").has_value());
}

TEST_P(ArchiveBackendTest, TextsAreFoundByTheirLowerCaseInAnyScript) {
    struct Case {
        const char* stored;
        const char* typed;
    };
    const Case cases[] = {
        {"\xCE\x86\xCE\x9D\xCE\x9D\xCE\x91 Fuel", "\xCE\xAC\xCE\xBD\xCE\xBD\xCE\xB1"},  // ΆΝΝΑ
        {"\xC5\x9ETEFAN Oil",
         "\xC5\x9F"
         "tefan"},                              // ŞTEFAN
        {"\xC4\xB0STANBUL Depot", "istanbul"},  // İSTANBUL
        {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3 Gas",
         "\xEF\xBD\x81\xEF\xBD\x82\xEF\xBD\x83"},  // ＡＢＣ
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 1",
         "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // ΟΔΟΣ, final ς
        {"Caf\xE9 Central", "caf\xC3\xA9"},    // Windows-1252, as older testers wrote it
        {"GROSSE Tankstelle",
         "gro\xC3\x9F"
         "e"},
    };
    std::unique_ptr<CArchive> archive = Open();
    std::vector<CArchiveRecord> records;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        CArchiveRecord record = MakeRecord("/j/" + std::to_string(i) + ".usr", 1,
                                           "2026-01-0" + std::to_string(i + 1) + "T10:00:00",
                                           cases[i].stored, "Site " + std::to_string(i));
        record.m_strDescription = std::string("Tank of ") + cases[i].stored;
        records.push_back(record);
    }
    archive->Save(records);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string expected = records[i].m_strStarted;
        for (const bool anyText : {false, true}) {
            CArchiveQuery query;
            (anyText ? query.m_strText : query.m_strCustomer) = cases[i].typed;
            std::vector<std::string> started;
            for (const CArchiveRecord& record : archive->Search(query)) {
                started.push_back(record.m_strStarted);
            }
            EXPECT_EQ(started, std::vector<std::string>{expected}) << cases[i].typed;
        }
    }
    // The description is searched with the same folding.
    CArchiveQuery description;
    description.m_strText = "TANK OF \xCE\xAC\xCE\xBD\xCE\xBD\xCE\xB1";
    EXPECT_EQ(archive->Search(description).size(), 1u);
}

TEST_P(ArchiveBackendTest, EveryTextIsKeptAsUtf8AndAReplacementIsSaid) {
    CArchiveRecord record =
        MakeRecord("/j/caf\xE9.usr", 1, "2026-01-02T09:00:00", "Caf\xE9 M\xFCller",
                   "Stra\xDF"
                   "e 1");
    record.m_strDescription = std::string("Diesel\0Tank", 11);
    record.m_job.m_strOperator = "Jos\xE9 \x81";  // 0x81 is no Windows-1252 character
    std::vector<std::string> notes;
    const CArchiveRecord decoded = ArchiveTexts(record, &notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].find("the operator held"), 0u) << notes[0];
    EXPECT_EQ(notes[1].find("the description of tank 1 held"), 0u) << notes[1];
    EXPECT_NE(notes[1].find("NUL"), std::string::npos) << notes[1];

    Open()->Save({record});
    const auto found = Open()->Search({});
    ASSERT_EQ(found.size(), 1u);
    ExpectSameRecord(found.front(), decoded);
    EXPECT_EQ(found.front().m_job.m_strCustName, "Caf\xC3\xA9 M\xC3\xBCller");
    EXPECT_EQ(found.front().m_strDescription, "Diesel\xEF\xBF\xBDTank");
    EXPECT_EQ(found.front().m_job.m_strUserFile, "/j/caf\xC3\xA9.usr");
    CArchiveQuery query;
    query.m_strSite = "STRASSE";
    EXPECT_EQ(Open()->Search(query).size(), 1u);
}

// An archive of the first version: texts written by older testers, some in Windows-1252 where
// the local file took them, folded by the hand-written folding of the time.
TEST_P(ArchiveBackendTest, AnArchiveOfVersionOneIsFoundByTheNewFolding) {
    const bool sqlite = GetParam() == EBackend::Sqlite;
    {
        std::unique_ptr<CSqlLink> link = Link();
        MigrateArchive(*link, 1);
        testing::InsertVersionOneRun(*link, "/j/old.usr", "2020-01-01T10:00:00",
                                     "\xCE\x86\xCE\x9D\xCE\x9D\xCE\x91 Fuel", "1 Harbour Road",
                                     sqlite ? "Caf\xE9 depot" : "\xC4\xB0STANBUL depot");
        // More runs than the step folds in one statement.
        for (int i = 0; i < 250; ++i) {
            testing::InsertVersionOneRun(*link, "/j/many.usr", FormatC("2021-01-01T10:%04d", i),
                                         "Many", "2 Mill Lane", "Tank " + std::to_string(i));
        }
    }
    std::unique_ptr<CArchive> archive = Open();
    std::unique_ptr<CSqlLink> link = Link();
    EXPECT_EQ(link->Query("SELECT version FROM schema_version")[0][0].AsInt(),
              kArchiveSchemaVersion);
    CArchiveQuery customer;
    customer.m_strCustomer = "\xCE\xAC\xCE\xBD\xCE\xBD\xCE\xB1";
    EXPECT_EQ(archive->Search(customer).size(), 1u);
    CArchiveQuery description;
    description.m_strText = sqlite ? "CAF\xC3\x89" : "istanbul";
    const auto found = archive->Search(description);
    ASSERT_EQ(found.size(), 1u);
    if (sqlite) {
        EXPECT_EQ(found.front().m_strDescription, "Caf\xC3\xA9 depot");
    }
    EXPECT_EQ(archive->History("1 HARBOUR ROAD", 1).size(), 1u);
    EXPECT_EQ(archive->History("2 mill lane", 1).size(), 250u);
    description.m_strText = "TANK 249";
    EXPECT_EQ(archive->Search(description).size(), 1u);
}

TEST_P(ArchiveBackendTest, WritersSideBySideKeepEveryRecord) {
    Open();  // the tables exist before the writers race for them
    constexpr int kWriters = 8;
    constexpr int kRecords = 1000;
    std::vector<std::thread> writers;
    std::vector<std::string> failures(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w, &failures] {
            try {
                std::unique_ptr<CArchive> archive = Open();
                for (int i = 0; i < kRecords; ++i) {
                    CArchiveRecord record =
                        MakeRecord("/w/" + std::to_string(w) + ".usr", 1 + i % 4,
                                   "2026-01-01T00:00:" + std::to_string(10000 + i));
                    record.m_samples = testing::Samples(3, i);
                    archive->Save({record});
                }
            } catch (const CArchiveError& error) {
                failures[static_cast<std::size_t>(w)] = error.what();
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    for (const std::string& failure : failures) {
        EXPECT_EQ(failure, "");
    }
    std::unique_ptr<CArchive> archive = Open();
    EXPECT_EQ(archive->Count(), kWriters * kRecords);
    std::set<std::string> keys;
    for (const CArchiveRecord& record : archive->Search({})) {
        keys.insert(record.m_job.m_strUserFile + record.m_strStarted);
    }
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(kWriters * kRecords));
}

// An archive of the first version, keyed on user file, tank, kind and start: its runs get the
// ids their jobs derive now, the copies of one run become that run (kept as written last), and
// the queue follows the ids. The job taken in again adds nothing.
TEST_P(ArchiveBackendTest, AFirstVersionArchiveIsKeyedOnRunIds) {
    const CSampleList reference = {{10.0, 20.0}, {10.5, 21.0}, {10.25, 20.5}};
    const CSampleList test = {{11.0, 22.0}, {11.5, 23.0}};
    {
        std::unique_ptr<CSqlLink> link = Link();
        MigrateArchive(*link, 1);
        const auto add = [&link](const char* userFile, int tank, const char* kind,
                                 const char* started, const char* description,
                                 const CSampleList& samples) {
            const auto id = link->Query(
                "INSERT INTO runs (user_file, tank, kind, started, description, status) VALUES "
                "(?, ?, ?, ?, ?, 'OK') RETURNING id",
                {CSqlValue::Text(userFile), CSqlValue::Int(tank), CSqlValue::Text(kind),
                 CSqlValue::Text(started), CSqlValue::Text(description)});
            std::string text;
            for (const CSample& sample : samples) {
                text += std::to_string(sample.m_dBand12k) + " " +
                        std::to_string(sample.m_dBand25k) + "\n";
            }
            link->Execute(
                "INSERT INTO run_samples (run_id, samples, reference_samples) VALUES (?, ?, '')",
                {id.at(0).at(0), CSqlValue::Text(text)});
        };
        // The reference kept at its end and again, under the test's stamp, at the save.
        add("/jobs/a.usr", 1, "reference", "2026-03-04T10:00:00", "first", reference);
        add("/jobs/a.usr", 1, "test", "2026-03-04T10:03:00", "first", test);
        add("/jobs/a.usr", 1, "reference", "2026-03-04T10:03:00", "saved", reference);
        // Save As copied the test under another file.
        add("/jobs/copy.usr", 1, "test", "2026-03-04T10:03:00", "saved as", test);
        // Two captures without a job that measured the same.
        add("", 0, "reference", "2026-03-05T08:00:00", "", reference);
        add("", 0, "reference", "2026-03-05T08:05:00", "", reference);
        if (GetParam() == EBackend::Sqlite) {
            link->Execute(
                "INSERT INTO outbox (user_file, tank, kind, started, seq) VALUES ('/jobs/a.usr', "
                "1, 'reference', '2026-03-04T10:00:00', 1), ('/jobs/copy.usr', 1, 'test', "
                "'2026-03-04T10:03:00', 3)");
        }
    }

    std::unique_ptr<CArchive> archive = Open();
    EXPECT_EQ(Link()->Query("SELECT version FROM schema_version")[0][0].AsInt(),
              kArchiveSchemaVersion);
    const auto records = archive->Search({});
    ASSERT_EQ(records.size(), 4u);
    const std::string referenceId = DerivedRunId("reference", 1, reference);
    const std::string testId = DerivedRunId("test", 1, test);
    std::set<std::string> ids;
    for (const CArchiveRecord& record : records) {
        ids.insert(record.m_strRunId);
        EXPECT_TRUE(IsRunId(record.m_strRunId)) << record.m_strRunId;
        EXPECT_FALSE(record.m_bSuperseded);
        if (record.m_strRunId == referenceId) {
            EXPECT_EQ(record.m_strDescription, "saved");
        }
        if (record.m_strRunId == testId) {
            EXPECT_EQ(record.m_job.m_strUserFile, "/jobs/copy.usr");
        }
    }
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_TRUE(ids.count(referenceId) == 1 && ids.count(testId) == 1);
    if (GetParam() == EBackend::Sqlite) {
        EXPECT_EQ(archive->QueuedCount(), 2);
    }

    // The same runs from the job, which derives the same ids: nothing is added.
    CArchiveRecord again = MakeRecord("/jobs/a.usr", 1, "2026-03-04T10:03:00");
    again.m_strRunId = testId;
    archive->Save({again});
    EXPECT_EQ(archive->Count(), 4);
    // New runs are kept beside them.
    archive->Save({MakeRecord("/jobs/a.usr", 1, "2026-03-04T10:03:00")});
    EXPECT_EQ(archive->Count(), 5);
}

TEST_P(ArchiveBackendTest, NewerArchiveIsRefusedAndLeftAlone) {
    {
        std::unique_ptr<CSqlLink> link = Link();
        link->Execute("CREATE TABLE schema_version (version INTEGER NOT NULL)");
        link->Execute("INSERT INTO schema_version (version) VALUES (?)",
                      {CSqlValue::Int(kArchiveSchemaVersion + 1)});
        link->Execute("CREATE TABLE runs (future TEXT)");
    }
    const std::string before =
        GetParam() == EBackend::Sqlite ? testing::ReadFile(m_home.File()) : std::string();
    try {
        Open();
        ADD_FAILURE() << "a newer archive was opened";
    } catch (const CArchiveError& error) {
        EXPECT_NE(std::string(error.what()).find("newer Zevodu"), std::string::npos)
            << error.what();
    }
    if (GetParam() == EBackend::Sqlite) {
        EXPECT_EQ(testing::ReadFile(m_home.File()), before);
        EXPECT_FALSE(std::filesystem::exists(m_home.File() + "-wal"));
    }
    std::unique_ptr<CSqlLink> link = Link();
    const auto rows = link->Query("SELECT version FROM schema_version");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].AsInt(), kArchiveSchemaVersion + 1);
    EXPECT_FALSE(link->HasTable("outbox"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ArchiveBackendTest,
                         ::testing::Values(EBackend::Sqlite, EBackend::Postgres), BackendName);

TEST(SqliteArchiveTest, MadeOnFirstUseUnderTheDataFolder) {
    CPrivateHome home;
    const CArchiveConfig config = CArchiveConfig::Read(CDefaultProfile());
    EXPECT_EQ(config.m_strFile, (home.Dir().Path() / "data/Tenvik/Zevodu-archive.sqlite").string());
    EXPECT_TRUE(config.m_strUrl.empty());
    OpenArchive(config)->Save({MakeRecord("/j/a.usr", 1, "2026-01-01T00:00:00")});
    ASSERT_TRUE(std::filesystem::is_regular_file(config.m_strFile));
    std::unique_ptr<CSqlLink> link = OpenSqliteLink(config.m_strFile);
    EXPECT_EQ(link->Query("PRAGMA journal_mode")[0][0].AsText(), "wal");
    EXPECT_EQ(link->Query("SELECT version FROM schema_version")[0][0].AsInt(),
              kArchiveSchemaVersion);
}

// A newer tester killed with its last save still in the write-ahead log: reading the version
// must not merge the log into the file.
TEST(SqliteArchiveTest, ANewerArchiveWithAPendingLogIsLeftByteForByte) {
    CPrivateHome home;
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::unique_ptr<CSqlLink> link;  // never closed: the log stays as it is
        try {
            link = OpenSqliteLink(home.File());
            link->Query("PRAGMA journal_mode = WAL");
            link->Query("PRAGMA wal_autocheckpoint = 0");
            link->Execute("CREATE TABLE schema_version (version INTEGER NOT NULL)");
            link->Execute("INSERT INTO schema_version (version) VALUES (?)",
                          {CSqlValue::Int(kArchiveSchemaVersion + 1)});
            link->Execute("CREATE TABLE runs (future TEXT)");
        } catch (const CArchiveError&) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string log = home.File() + "-wal";
    ASSERT_TRUE(std::filesystem::exists(log));
    const std::string fileBefore = testing::ReadFile(home.File());
    const std::string logBefore = testing::ReadFile(log);
    ASSERT_FALSE(logBefore.empty());

    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0) {
                OpenSqliteArchive(home.File());
            } else {
                OpenArchive({home.File(), "", {}});
            }
            ADD_FAILURE() << "a newer archive was opened";
        } catch (const CArchiveError& error) {
            EXPECT_NE(std::string(error.what()).find("newer Zevodu"), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(testing::ReadFile(home.File()), fileBefore);
        EXPECT_EQ(testing::ReadFile(log), logBefore);
    }
}

TEST(SqliteArchiveTest, WithoutAnyHomeItSaysWhy) {
    CPrivateHome home;
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    const CArchiveConfig config = CArchiveConfig::Read(CDefaultProfile());
    EXPECT_THROW(OpenArchive(config), CArchiveError);
}

TEST(SqliteArchiveTest, AFolderInPlaceOfTheFileIsRefused) {
    CPrivateHome home;
    std::filesystem::create_directories(home.File());
    EXPECT_THROW(OpenSqliteArchive(home.File()), CArchiveError);
}

// A writer killed at any moment: the archive opens and holds whole records only.
TEST(SqliteArchiveTest, AKilledWriterLeavesWholeRecords) {
    CPrivateHome home;
    OpenSqliteArchive(home.File());
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        try {
            std::unique_ptr<CArchive> archive = OpenSqliteArchive(home.File());
            for (int i = 0;; ++i) {
                std::vector<CArchiveRecord> batch;
                for (int k = 0; k < 4; ++k) {
                    const std::size_t count = 5 + static_cast<std::size_t>((i + k) % 50);
                    CArchiveRecord record = MakeRecord("/k/" + std::to_string(i) + ".usr", k + 1,
                                                       "2026-01-01T00:00:00");
                    record.m_strDescription = std::to_string(count);
                    record.m_samples = testing::Samples(count, i);
                    record.m_reference = testing::Samples(count, k);
                    batch.push_back(std::move(record));
                }
                archive->Save(batch);
            }
        } catch (...) {
        }
        _exit(1);
    }
    // Let it write a while, then kill it wherever it is.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    long long seen = 0;
    while (seen < 200 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        try {
            seen = OpenSqliteArchive(home.File())->Count();
        } catch (const CArchiveError&) {
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped before it was killed";

    std::unique_ptr<CSqlLink> link = OpenSqliteLink(home.File());
    EXPECT_EQ(link->Query("PRAGMA integrity_check")[0][0].AsText(), "ok");
    std::unique_ptr<CArchive> archive = OpenSqliteArchive(home.File());
    const auto records = archive->Search({});
    EXPECT_GE(records.size(), 200u);
    EXPECT_EQ(records.size() % 4, 0u) << "a save was kept in part";
    for (const CArchiveRecord& record : records) {
        const std::size_t count = std::stoul(record.m_strDescription);
        EXPECT_EQ(record.m_samples.size(), count);
        EXPECT_EQ(record.m_reference.size(), count);
        EXPECT_EQ(record.m_strStatus, "GOOD");
    }
    // And it takes new records.
    archive->Save({MakeRecord("/after.usr", 1, "2026-02-02T00:00:00")});
    EXPECT_EQ(archive->Count(), static_cast<long long>(records.size()) + 1);
}

TEST(ServerUrlTest, APasswordInTheUrlIsRefused) {
    for (const char* url :
         {"postgresql://tech:secret@db.example.com/tests", "host=db user=tech password=secret",
          "postgres://db/tests?password=secret"}) {
        const std::string problem = ServerUrlProblem(url);
        EXPECT_NE(problem.find("password"), std::string::npos) << url;
        EXPECT_EQ(problem.find("secret"), std::string::npos) << url;
    }
    for (const char* url : {"postgresql://tech@db.example.com/tests?sslmode=verify-full",
                            "host=/run/zv dbname=tests sslmode=disable", ""}) {
        EXPECT_EQ(ServerUrlProblem(url), "") << url;
    }
    EXPECT_NE(ServerUrlProblem("host='unterminated"), "");
}

TEST(ServerUrlTest, OpeningRefusesAPasswordBeforeAnythingIsMade) {
    CPrivateHome home;
    CArchiveConfig config;
    config.m_strFile = home.File();
    config.m_strUrl = "postgresql://tech:secret@localhost/tests";
    try {
        OpenArchive(config);
        ADD_FAILURE() << "opened";
    } catch (const CArchiveError& error) {
        EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(home.File()));
}

}  // namespace
}  // namespace zv
