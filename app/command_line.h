// The options Zevodu answers besides opening its window.
#pragma once

#include <string>
#include <vector>

#include "headless_replay.h"

namespace zv {

struct CCommandLine {
    enum class Mode { Window, Help, Version, Replay, Error };
    Mode m_mode = Mode::Window;
    CReplayRequest m_replay;
    std::string m_strError;
};

CCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace zv
