// The input list names each configured board with its file and line, present or not.
#include "acquisition/input_list.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>

#include "acquisition/sim_boards.h"
#include "support/test_files.h"

namespace zv {
namespace {

// Writes boards.ini into the fixture's temporary folder and points kBoardConfigVariable at it. The
// destructor unsets the variable and goes back to the built-in boards, so later tests never see
// this file.
class InputListTest : public ::testing::Test {
protected:
    ~InputListTest() override {
        unsetenv(kBoardConfigVariable);
        SimUseBoards(CSimLibraryConfig::BuiltIn());
    }
    // Both streams are emptied before each listing, so checks see only its output. The return
    // value is ListInputs's exit code.
    int List(const std::string& boards) {
        const std::string path = (m_dir / "boards.ini").string();
        testing::WriteFile(path, boards);
        setenv(kBoardConfigVariable, path.c_str(), 1);
        m_out.str("");
        m_err.str("");
        return ListInputs(m_out, m_err);
    }
    testing::CTestDir m_dir;
    std::ostringstream m_out, m_err;
};

TEST_F(InputListTest, NamesEachBoardWithItsLine) {
    ASSERT_EQ(List("[Board0]\nSignal = leak\n\n[Board4]\nKind = comedi\nDevice = /dev/comedi987\n"),
              0);
    const std::string file = (m_dir / "boards.ini").string();
    const std::string out = m_out.str();
    EXPECT_EQ(out.rfind("Board configuration: " + file + "\n", 0), 0u) << out;
    EXPECT_NE(out.find("simulated\t[Board0] " + file + " line 1\n"), std::string::npos) << out;
    EXPECT_NE(
        out.find("comedi\tnot present\t[Board4] " + file + " line 6: Device = /dev/comedi987\n"),
        std::string::npos)
        << out;
    EXPECT_EQ(m_err.str(), "");
}

TEST_F(InputListTest, FaultyBoardFileIsAnError) {
    // A comedi board without Device makes ListInputs return 2, and the fault is reported at the
    // section's header line.
    EXPECT_EQ(List("[Board0]\nKind = comedi\n"), 2);
    EXPECT_NE(m_err.str().find("boards.ini line 1: [Board0] of kind comedi needs Device"),
              std::string::npos)
        << m_err.str();
}

}  // namespace
}  // namespace zv
