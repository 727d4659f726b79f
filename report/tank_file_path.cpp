/*
 * Builds a file name for one tank beside the job's file, from the job's leaf name with its
 * extension removed.
 */
#include "tank_file_path.h"

#include "base/path_helpers.h"

namespace zv {

std::string ReportPdfPath(const std::string& userFile, int tank) {
    return TankFilePath(userFile, tank, ".pdf");
}

std::string TankFilePath(const std::string& userFile, int tank, const std::string& extension) {
    const std::string leaf = LeafOf(userFile);
    if (leaf.empty()) {
        return {};
    }
    const std::string name = leaf.substr(0, leaf.size() - ExtensionOf(leaf).size());
    // Tank counts from 0: "jobs/pump.job", tank 0 and ".pdf" give "jobs/pump-tank1.pdf".
    const std::string file = name + "-tank" + std::to_string(tank + 1) + extension;
    if (userFile.find('/') == std::string::npos) {
        return file;
    }
    const std::string folder = FolderOf(userFile);
    return folder == "/" ? folder + file : folder + "/" + file;
}

}  // namespace zv
