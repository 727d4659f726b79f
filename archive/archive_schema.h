// The archive's tables from one version to the next.
#pragma once

#include <string>

namespace zv {

// An archive file that exists is read first through a read-only link, so that one made by a
// newer program is refused with the file and its write-ahead log exactly as they were. What
// cannot be read so is left to the read-write opening to tell. Throws CArchiveError.
void RefuseNewerFile(const std::string& path);

}  // namespace zv
