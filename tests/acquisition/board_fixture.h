// Loads a board configuration written by the test into the board library, so no test depends
// on the user's own configuration.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "acquisition/sim_boards.h"
#include "support/test_files.h"

namespace zv {

class BoardFixture : public ::testing::Test {
protected:
    // Writes the text as the configuration file and loads it. Pacing is the test's own choice:
    // every board it describes should say "Pacing = off".
    void UseBoards(const std::string& text) {
        const std::filesystem::path path = m_dir.Path() / "boards.ini";
        std::ofstream(path, std::ios::binary) << text;
        SimLoadBoards(path.string());
    }
    std::filesystem::path PathOf(const std::string& name) const { return m_dir.Path() / name; }

    testing::CTestDir m_dir;
};

}  // namespace zv
