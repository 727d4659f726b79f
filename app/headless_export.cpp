/*
 * Exports one tank of a saved job as a CSV table for the command line. RunHeadlessExport first
 * parses the tank number, then loads the job and its tanks. It collects every file the load read
 * and adds the tester's other inputs, so the table cannot be written over any of them. It then
 * writes the tank's samples, labelled with the engine settings read from the profile. Each failure
 * goes through one lambda that writes a line prefixed "Zevodu: " on err and yields exit code 2.
 */
#include "headless_export.h"

#include <optional>

#include "analysis/engine_settings.h"
#include "job/companion_name.h"
#include "job/samples_csv.h"
#include "job/user_file.h"

namespace zv {

int RunHeadlessExport(const CProfileReader& profile, const CExportRequest& request,
                      std::ostream& out, std::ostream& err) {
    auto fail = [&err](const std::string& text) {
        err << "Zevodu: " << text << "\n";
        return 2;
    };
    // The index this returns selects the tank from tanks below; an empty optional stops the export
    // before any file is read.
    const std::optional<int> tank = TankIndexFromNumber(request.m_strTank);
    if (!tank) {
        return fail("--tank takes a tank number from 1 to 4, not \"" + request.m_strTank + "\"");
    }
    CJobData job;
    CTankArray tanks;
    if (std::string problem = LoadJobForCommand(request.m_strJob, job, tanks, err);
        !problem.empty()) {
        return fail(problem);
    }
    // The companion files as the load read them, stored names included.
    std::vector<CProtectedFile> inputs = JobFiles(request.m_strJob, tanks);
    // The tester's inputs follow the job's own files, so both the refusal check and the export
    // receive one combined list.
    inputs.insert(inputs.end(), request.m_testerInputs.begin(), request.m_testerInputs.end());
    if (const std::string refusal = OutputRefusal(request.m_strOutput, inputs); !refusal.empty()) {
        return fail(refusal);
    }
    const std::string failure =
        ExportSamplesCsv(tanks[*tank], CEngineSettings::Read(profile), inputs, request.m_strOutput);
    if (!failure.empty()) {
        return fail("tank " + request.m_strTank + " of \"" + request.m_strJob +
                    "\" was not exported. " + failure);
    }
    out << "Wrote the samples of tank " << request.m_strTank << " to " << request.m_strOutput
        << "\n";
    return 0;
}

}  // namespace zv
