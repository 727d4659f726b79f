// A replay recording opened by a capture page in place of the board.
#pragma once

#include <cstdio>
#include <memory>

namespace zv {

using CReplayFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

inline CReplayFile NoReplayFile() {
    return CReplayFile(nullptr, &std::fclose);
}

}  // namespace zv
