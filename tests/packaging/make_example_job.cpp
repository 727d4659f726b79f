// Writes a small saved job (one tank with a reference and a test series) into the folder given,
// for the installed tester to print a report of.
#include <cstdio>
#include <string>

#include "job/error_reporter.h"
#include "job/user_file.h"

namespace {

class CPrintError : public zv::CErrorReporter {
public:
    void ReportError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example_job FOLDER\n");
        return 2;
    }
    zv::CJobData job;
    job.m_strCustName = "Acme Fuel";
    job.m_strCustCity = "Dayton";
    job.m_strCustState = "OH";
    job.m_strCustZip = "45402";
    zv::CTankArray tanks;
    zv::CTankInfo& tank = tanks[0];
    tank.m_strDescription = "North diesel";
    for (int i = 0; i < 10; ++i) {
        tank.m_listReference.push_back({40.0 + i, 30.0 + i});
        tank.m_listTest.push_back({42.0 + i, 31.0 + i});
    }
    tank.m_nTestResult = 0;
    tank.m_strTestDate = "12/15/26";
    tank.m_strTestTime = "01:22PM";
    CPrintError reporter;
    return zv::SaveUserFile(std::string(argv[1]) + "/tank-test.usr", job, tanks, reporter) ? 0 : 1;
}
