// One analog input channel of a data-acquisition board: opened once with a proving reading,
// then scanned in single foreground scans by the analysis engine and the trace window. The
// window reads its settings while the acquisition thread scans it, so they are kept under a
// lock that no device call ever holds.
#pragma once

#include <mutex>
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
    // The readings must carry the input up to this frequency (the engine's highest band). A
    // board whose device samples slower than the configured rate is refused when resampling its
    // readings cannot keep that much. Until it is set, no device slower than the rate is taken.
    void SetHighestFrequency(double hz);
    // Scans count readings of the channel at the configured rate into readings (resized to
    // count). When the scan fails, readings is left empty and the exception passed on; a board
    // that delivers another rate, or a device rate the readings cannot be resampled from, fails
    // with kErrBadRate naming both rates.
    void ScanBlock(CWordArray& readings, int count, int options) override;

    int GetBoard() const { return Settings().m_nBoard; }
    int GetChannel() const { return Settings().m_nChannel; }
    int GetRate() const { return Settings().m_nRate; }
    int GetGain() const { return Settings().m_nGain; }
    // The rate the board's device sampled the last scan at when its readings were resampled to
    // the configured rate; 0 when they are the device's own.
    long GetDeviceRate() const { return Settings().m_nDeviceRate; }

private:
    struct CSettings {
        int m_nBoard = -1;
        int m_nChannel = -1;
        int m_nRate = -1;
        int m_nGain = -1;
        double m_dHighestFrequency = 0.0;
        long m_nDeviceRate = 0;
    };
    CSettings Settings() const;

    mutable std::mutex m_mutex;
    CSettings m_settings;
};

// Of a resampled rate, the fraction below its half that the resampler passes unchanged.
constexpr double kResamplePassband = 0.9;

// "Readings resampled from 96000 Hz to 62500 Hz": what a capture page and the record say of a
// run whose device kept another rate.
std::string FormatResampledNote(long deviceRate, long rate);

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
