// Where the files made of one tank of a job are suggested.
#pragma once

#include <string>

namespace zv {

// Where the PDF of tank's report is suggested: "<job name>-tank<N>.pdf" in the job's folder,
// N counted from 1; empty when the job has no file yet.
std::string ReportPdfPath(const std::string& userFile, int tank);
// The same for any file made of a tank: "<job name>-tank<N><extension>".
std::string TankFilePath(const std::string& userFile, int tank, const std::string& extension);

}  // namespace zv
