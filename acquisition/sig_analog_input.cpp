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
    if (const int error = cbAIn(board, channel, gain, &reading)) {
        ThrowSigException(error);
    }
    m_nBoard = board;
    m_nChannel = channel;
    m_nRate = rate;
    m_nGain = gain;
    m_nDeviceRate = 0;
}

void CSigAnalogInput::ScanBlock(CWordArray& readings, int count, int options) {
    try {
        readings.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        // The library writes back the rate of the readings it delivered; each scan asks anew.
        long rate = m_nRate;
        if (const int error = cbAInScan(m_nBoard, m_nChannel, m_nChannel, count, &rate, m_nGain,
                                        readings.data(), options)) {
            ThrowSigException(error);
        }
        // The engine's bands are placed for the configured rate: readings at any other would
        // move them without a word.
        if (!RateKept(static_cast<double>(rate), m_nRate)) {
            throw CSigException(
                kErrBadRate, FormatC("(board %d delivered readings at %ld Hz; the configured rate "
                                     "is %d Hz)",
                                     m_nBoard, rate, m_nRate));
        }
        const long deviceRate = BoardDeviceRate(m_nBoard);
        const double needed =
            m_dHighestFrequency > 0.0 ? m_dHighestFrequency : kResamplePassband * m_nRate / 2.0;
        if (deviceRate > 0 && kResamplePassband * static_cast<double>(deviceRate) / 2.0 < needed) {
            throw CSigException(
                kErrBadRate,
                FormatC("(board %d samples at %ld Hz, the configured rate is %d Hz: readings "
                        "resampled from %ld Hz cannot carry the input up to %.0f Hz)",
                        m_nBoard, deviceRate, m_nRate, deviceRate, needed));
        }
        m_nDeviceRate = deviceRate;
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
    return FormatBoardNotInstalled(board) +
           FormatC("\r\nSettings: Board=%d, Channel=%d, Rate=%d, Gain=%d\r\n ", board, channel,
                   rate, gain) +
           "Exception Details: " + details +
           "\r\nBoard configuration: " + BoardConfigurationInUse();
}

}  // namespace zv
