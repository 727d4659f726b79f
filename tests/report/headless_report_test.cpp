#include "report/headless_report.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <sstream>

#include "job/error_reporter.h"
#include "job/user_file.h"
#include "qt_test_app.h"
#include "report_files.h"

namespace zv {
namespace {

class CFailOnError : public CErrorReporter {
public:
    void ReportError(const std::string& text) override { ADD_FAILURE() << text; }
};

class HeadlessReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        ASSERT_TRUE(m_dir.isValid());
        CJobData job;
        job.m_strCustName = "Acme Fuel";
        job.m_strCustCity = "Dayton";
        job.m_strCustState = "OH";
        job.m_strCustZip = "45402";
        CTankArray tanks;
        tanks[1] = test::MakeTank({10, 20, 30, 40}, {25, 50});
        tanks[1].m_strDescription = "North diesel";
        tanks[1].m_nTestResult = 0;
        tanks[2] = test::MakeTank({10, 20}, {});
        m_strJob = File("job.usr");
        CFailOnError reporter;
        ASSERT_TRUE(SaveUserFile(m_strJob, job, tanks, reporter));
    }
    std::string File(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    int Run(const std::string& job, const std::string& tank, const std::string& output) {
        m_out.str({});
        m_err.str({});
        return RunHeadlessReport({job, tank, output}, m_out, m_err);
    }

    QTemporaryDir m_dir;
    std::string m_strJob;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(HeadlessReportTest, WritesPdfOrXlsxByExtension) {
    const std::string pdf = File("tank2.PDF");
    ASSERT_EQ(Run(m_strJob, "2", pdf), 0) << m_err.str();
    EXPECT_NE(m_out.str().find(pdf), std::string::npos);
    const std::string text = test::RunText("pdftotext '" + pdf + "' - 2>&1");
    EXPECT_NE(text.find("TEST RESULT = GOOD"), std::string::npos) << text;
    EXPECT_NE(text.find("12KHz DETECTION RATIO = 1.50"), std::string::npos) << text;
    EXPECT_NE(text.find("North diesel"), std::string::npos) << text;

    const std::string xlsx = File("tank2.xlsx");
    ASSERT_EQ(Run(m_strJob, "2", xlsx), 0) << m_err.str();
    const std::string chart = test::ZipMember(xlsx, "xl/charts/chart1.xml") +
                              test::ZipMember(xlsx, "xl/charts/chart2.xml");
    EXPECT_NE(chart.find("'Plot Data'!$F$6:$F$7"), std::string::npos);
    EXPECT_NE(chart.find("'Plot Data'!$I$6:$I$7"), std::string::npos);
}

TEST_F(HeadlessReportTest, FailuresExitNonZeroWithAReason) {
    struct Case {
        const char* name;
        std::string job;
        std::string tank;
        std::string output;
        const char* reason;
    };
    const Case cases[] = {
        {"missing job", File("nope.usr"), "2", File("a.pdf"), "could not be loaded"},
        {"tank without test data", m_strJob, "3", File("b.pdf"), "has no data"},
        {"fresh tank", m_strJob, "1", File("c.xlsx"), "has no data"},
        {"tank number", m_strJob, "5", File("d.pdf"), "1 to 4"},
        {"unwritable output", m_strJob, "2", "/nonexistent-dir/e.pdf", "/nonexistent-dir/e.pdf"},
        {"unwritable xlsx", m_strJob, "2", "/nonexistent-dir/e.xlsx", "/nonexistent-dir/e.xlsx"},
        {"other extension", m_strJob, "2", File("f.doc"), ".pdf or .xlsx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.job, c.tank, c.output), 2) << c.name;
        EXPECT_NE(m_err.str().find(c.reason), std::string::npos) << c.name << ": " << m_err.str();
        EXPECT_FALSE(std::filesystem::exists(c.output)) << c.name;
    }
}

}  // namespace
}  // namespace zv
