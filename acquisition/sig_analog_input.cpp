/*
 * Implements CSigAnalogInput on top of CallProcessBoard. OpenChannel proves the channel with one
 * reading before it stores the settings. ScanBlock snapshots the settings, runs one AInScan,
 * checks the delivered rate and the device's sampling rate, and then records that device rate.
 * m_mutex is taken only after a device call has returned, never across one. The free functions
 * build the texts a capture page shows about resampled readings and about a board that cannot be
 * opened.
 */
#include "sig_analog_input.h"

#include "acquisition_turn.h"
#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "base/string_table.h"
#include "board_kind.h"
#include "board_library.h"
#include "sig_exception.h"
#include "sim_boards.h"

namespace zv {

CSigAnalogInput::CSigAnalogInput() {
    SetAcquisitionTurn(kTurnTrace);
}

void CSigAnalogInput::OpenChannel(int board, int channel, int rate, int gain) {
    std::uint16_t reading = 0;
    const CBoardFailure failure = CallProcessBoard(
        board, [&](CBoardKind& kind) { return OpenAndRead(kind, channel, gain, &reading); });
    if (failure) {
        throw CSigException(failure);
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.m_nBoard = board;
    m_settings.m_nChannel = channel;
    m_settings.m_nRate = rate;
    m_settings.m_nGain = gain;
    // A freshly opened channel has not been scanned yet, so any device rate from an earlier
    // channel is dropped.
    m_settings.m_nDeviceRate = 0;
}

void CSigAnalogInput::SetHighestFrequency(double hz) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.m_dHighestFrequency = hz;
}

CSigAnalogInput::CSettings CSigAnalogInput::Settings() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

void CSigAnalogInput::ScanBlock(CWordArray& readings, int count, int options) {
    // A copy, so the lock is released before the device call and a concurrent OpenChannel cannot
    // change this scan's board, channel or gain halfway through.
    const CSettings settings = Settings();
    const int board = settings.m_nBoard;
    const int rateWanted = settings.m_nRate;
    try {
        // A negative count leaves the buffer empty, but count itself is still passed to AInScan
        // unchanged.
        readings.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        // The library writes back the rate of the readings it delivered; each scan asks anew.
        long rate = rateWanted;
        long deviceRate = 0;
        const CBoardFailure failure = CallProcessBoard(board, [&](CBoardKind& kind) {
            // The same channel is passed as both low and high, so the scan covers a single
            // channel.
            const int error = kind.AInScan(settings.m_nChannel, settings.m_nChannel, count, &rate,
                                           settings.m_nGain, readings.data(), options);
            deviceRate = kind.DeviceRate();
            return error;
        });
        if (failure) {
            throw CSigException(failure);
        }
        // The engine's bands are placed for the configured rate: readings at any other would
        // move them without a word.
        if (!RateKept(static_cast<double>(rate), rateWanted)) {
            throw CSigException(
                kErrBadRate, FormatC("(board %d delivered readings at %ld Hz; the configured rate "
                                     "is %d Hz)",
                                     board, rate, rateWanted));
        }
        // When no highest frequency is set, the scan requires the full passband of the configured
        // rate. For example, at 62500 Hz it needs 28125 Hz. A device sampling at 48000 Hz passes
        // only 21600 Hz and is refused, while one at 96000 Hz passes 43200 Hz and is accepted. A
        // device rate of 0 skips the check.
        const double needed = settings.m_dHighestFrequency > 0.0
                                  ? settings.m_dHighestFrequency
                                  : kResamplePassband * rateWanted / 2.0;
        if (deviceRate > 0 && kResamplePassband * static_cast<double>(deviceRate) / 2.0 < needed) {
            throw CSigException(
                kErrBadRate,
                FormatC("(board %d samples at %ld Hz, the configured rate is %d Hz: readings "
                        "resampled from %ld Hz cannot carry the input up to %.0f Hz)",
                        board, deviceRate, rateWanted, deviceRate, needed));
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Stored only once both rate checks have passed.
        m_settings.m_nDeviceRate = deviceRate;
    } catch (...) {
        readings.clear();
        readings.shrink_to_fit();
        throw;
    }
}

std::string FormatResampledNote(long deviceRate, long rate) {
    return FormatString(kIdsResampled, deviceRate, rate);
}

std::string FormatBoardNotInstalled(int board) {
    return FormatString(kIdsBoardNotInstalled, board);
}

std::string BoardConfigurationInUse() {
    const std::string& source = SimBoardConfiguration().m_strSource;
    return source.empty() ? "built in (no board file)" : source;
}

std::string FormatOpenFailureMessage(int board, int channel, int rate, int gain,
                                     const CException& error) {
    char details[255] = {};
    error.GetErrorMessage(details, sizeof details);
    // Lines are separated by \r\n; the board configuration in use comes last.
    return FormatBoardNotInstalled(board) +
           FormatC("\r\nSettings: Board=%d, Channel=%d, Rate=%d, Gain=%d\r\n ", board, channel,
                   rate, gain) +
           "Exception Details: " + details +
           "\r\nBoard configuration: " + BoardConfigurationInUse();
}

}  // namespace zv
