// The simulated board: plays the signal model or a recording and injects the faults its section
// of the board configuration asks for. Board 0 of the built-in configuration is one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "board_kind.h"
#include "board_recording.h"
#include "sim_board_config.h"

namespace zv {

// What the last cbAInScan of a board was asked for, and how many scans it had.
struct CSimScanRecord {
    long m_nScans = 0;  // scans asked of the board, failed ones included
    int m_nLowChannel = -1;
    int m_nHighChannel = -1;
    long m_nCount = 0;
    long m_nRate = 0;  // the rate asked for, before the board wrote back its own
    int m_nGain = -1;
    int m_nOptions = 0;
};

class CSimulatedBoard : public CBoardKind {
public:
    explicit CSimulatedBoard(CSimBoardConfig config);
    ~CSimulatedBoard() override;

    int Open() override;
    int AIn(int channel, int gain, std::uint16_t* value) override;
    int AInScan(int lowChannel, int highChannel, long count, long* rate, int gain,
                std::uint16_t* buffer, int options) override;
    int GetConfig(int item, int* value) override;
    void Close() override {}

    const CSimScanRecord& LastScan() const { return m_scan; }
    long DeviceRate() const override { return m_nDeviceRate; }
    // Why the recording cannot be played, naming it, after a call it failed.
    std::string FailureDetail() const override { return m_strDetail; }

private:
    // The recording for this use, or null with the failure set when it cannot be played.
    CRecording* Recording(bool scan, double rate);
    CSignalModel& Model();

    CSimBoardConfig m_config;
    CSimScanRecord m_scan;
    long m_nDeviceRate = 0;
    std::unique_ptr<CSignalModel> m_model;
    std::optional<CBoardRecording> m_recording;  // when the board plays one
    std::string m_strDetail;                     // of the last call
};

std::unique_ptr<CBoardKind> CreateSimulatedBoard(const CBoardSection& section,
                                                 std::string& problem);

}  // namespace zv
