// Loads a board configuration written by the test into the board library, so no test depends
// on the user's own configuration.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "acquisition/board_library.h"
#include "acquisition/sim_boards.h"
#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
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
    // The library's message for a code, with what the board last said of its failure.
    static std::string ErrorText(int code) {
        char text[kErrMsgLength] = {};
        EXPECT_EQ(cbGetErrMsg(code, text), kNoErrors);
        return text;
    }

    testing::CTestDir m_dir;
};

// An engine shaped and tuned by the default settings.
inline CVerizoTest DefaultEngine() {
    CEngineSettings settings;
    CVerizoTest engine;
    settings.ApplyTo(engine);
    engine.SetShape(settings.m_nSamples, settings.m_nCount);
    return engine;
}

}  // namespace zv
