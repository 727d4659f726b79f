// One analog input channel of a data-acquisition board: opened once with a proving reading,
// then scanned in single foreground scans by the analysis engine and the trace window.
#pragma once

#include <string>

#include "analysis/sample.h"
#include "analysis/verizo_engine.h"

namespace zv {

class CException;

class CSigAnalogInput : public CSigBlockSource {
public:
    // Hands the acquisition turn to the trace window.
    CSigAnalogInput();

    // Proves board, channel and gain with one reading, then keeps the four values. Throws
    // CSigException and keeps the old values when the reading fails.
    void OpenChannel(int board, int channel, int rate, int gain);
    // Scans count readings of the channel at the configured rate into readings (resized to
    // count). When the scan fails, readings is left empty and the exception passed on.
    void ScanBlock(CWordArray& readings, int count, int options) override;

    int GetBoard() const { return m_nBoard; }
    int GetChannel() const { return m_nChannel; }
    int GetRate() const { return m_nRate; }
    int GetGain() const { return m_nGain; }

private:
    int m_nBoard = -1;
    int m_nChannel = -1;
    int m_nRate = -1;
    int m_nGain = -1;
};

// String 115 with the board number: the capture page's trace text when its board cannot be
// opened.
std::string FormatBoardNotInstalled(int board);
// The board configuration file the library read, or "built in (no board file)".
std::string BoardConfigurationInUse();
// The message the capture page shows when its board cannot be opened: string 115, the
// settings it used (0 for those not read yet), the exception's own text and the board
// configuration file in use.
std::string FormatOpenFailureMessage(int board, int channel, int rate, int gain,
                                     const CException& error);

}  // namespace zv
