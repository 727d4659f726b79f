/*
 * Drives the analog input subdevice of a comedi device through a CComediCalls interface and scales
 * its raw samples to readings of 0..4095. Open chooses the subdevice and learns whether it can run
 * timed commands; AIn and AInScan open on demand, choose a voltage range from the gain and read. A
 * scan runs as one timed command when the subdevice supports it, resampled through CAudioReadings
 * when the driver keeps another rate, and otherwise as single readings paced by a CComediPacer.
 * DeviceFailure maps the calls' errno values to library codes and keeps the device path and step
 * in m_strDetail.
 */
#include "comedi_board.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <thread>

#include "audio_readings.h"
#include "base/text_helpers.h"
#include "board_library.h"
#include "sim_board_config.h"

namespace zv {

// Full-scale volts for each gain code 0..15; ChooseRange looks for the narrowest bipolar range
// that covers plus and minus this span.
const double kComediGainVolts[16] = {10.0, 5.0,   2.5, 1.25, 1.0,   0.625, 0.5,  0.25,
                                     0.2,  0.125, 0.1, 0.05, 0.025, 0.02,  0.01, 0.005};

namespace {

using Clock = std::chrono::steady_clock;

// ENODATA gets its own wording; every other error takes the system's text.
std::string SystemText(int error) {
    return error == ENODATA ? "the acquisition ended early" : std::strerror(error);
}

// One to three decimal digits are accepted, so "/dev/comedi1000" fails.
bool AllDigits(const std::string& text, std::size_t from, std::size_t to) {
    return to > from && to - from <= 3 &&
           std::all_of(text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(to),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The constructor uses this pacer when none is given: the real steady clock and real sleeps.
class CSteadyPacer : public CComediPacer {
public:
    TimePoint Now() override { return Clock::now(); }
    void SleepUntil(TimePoint when) override { std::this_thread::sleep_until(when); }
};

// Both rates are rounded to whole readings per second for the message.
std::string RatesText(double kept, double asked) {
    return "kept " + std::to_string(std::lround(kept)) + " readings per second, asked for " +
           std::to_string(std::lround(asked));
}

}  // namespace

// /dev/comedi0 gives -1 (the whole device), /dev/comedi0_subd2 gives 2, and any other path, or a
// subdevice above 255, gives nothing.
std::optional<int> ComediDeviceSubdevice(const std::string& path) {
    const std::string prefix = "/dev/comedi";
    const std::string subd = "_subd";
    if (path.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    const std::size_t split = path.find(subd, prefix.size());
    if (split == std::string::npos) {
        return AllDigits(path, prefix.size(), path.size()) ? std::optional<int>(-1) : std::nullopt;
    }
    if (!AllDigits(path, prefix.size(), split) ||
        !AllDigits(path, split + subd.size(), path.size())) {
        return std::nullopt;
    }
    const int subdevice = std::stoi(path.substr(split + subd.size()));
    return subdevice <= 255 ? std::optional<int>(subdevice) : std::nullopt;
}

CComediBoard::CComediBoard(CComediBoardConfig config, std::unique_ptr<CComediCalls> calls,
                           std::ostream& notices, std::unique_ptr<CComediPacer> pacer)
    : m_config(std::move(config)),
      m_calls(std::move(calls)),
      m_notices(notices),
      m_pacer(pacer ? std::move(pacer) : std::make_unique<CSteadyPacer>()) {}

CComediBoard::~CComediBoard() {
    Close();
}

// The detail names the device and the step, e.g. "(/dev/comedi0: reading: Input/output error)",
// and the errno is kept for callers that ask.
int CComediBoard::Fail(int code, const std::string& why, int systemError) {
    m_strDetail = "(" + m_config.m_strDevice + ": " + why + ")";
    m_nErrno = systemError;
    return code;
}

int CComediBoard::DeviceFailure(int error, const char* during) {
    const std::string why = std::string(during) + ": " + SystemText(error);
    // These four mean the device is gone: the handle is closed so the next call opens it again.
    switch (error) {
        case ENODEV:
        case ENXIO:
        case ENOENT:
        case EIO:
            Close();
            return Fail(kErrDeviceGone, why, error);
        case EBUSY:
            return Fail(kErrDeviceBusy, why, error);
        case EPIPE:
            return Fail(kErrOverrun, why, error);
        case ETIMEDOUT:
            return Fail(kErrScanTimeout, why, error);
        default:
            return Fail(kErrDeviceFailed, why, error);
    }
}

int CComediBoard::Open() {
    if (m_bOpen) {
        return kNoErrors;
    }
    if (const int error = m_calls->Open(m_config.m_strDevice)) {
        if (error == ENOENT || error == ENODEV || error == ENXIO) {
            // m_bWasOpen tells a device that never appeared (kErrNoDevice) from one that vanished
            // after an earlier open (kErrDeviceGone).
            return Fail(m_bWasOpen ? kErrDeviceGone : kErrNoDevice, SystemText(error), error);
        }
        return Fail(error == EBUSY ? kErrDeviceBusy : kErrDeviceFailed, SystemText(error), error);
    }
    m_bOpen = true;
    m_bWasOpen = true;
    // A configured subdevice wins; failing that the one the file names; failing that the analog
    // input the library finds.
    m_nSubdevice = m_config.m_nSubdevice;
    if (m_nSubdevice < 0) {
        // A subdevice's own file reads that subdevice unless told otherwise.
        m_nSubdevice = ComediDeviceSubdevice(m_config.m_strDevice).value_or(-1);
    }
    if (m_nSubdevice < 0) {
        m_nSubdevice = m_calls->FindAnalogInput();
    }
    // The device is closed again so that one without a usable analog input is not held, and the
    // message names the subdevice only when it was configured.
    if (m_nSubdevice < 0 || !m_calls->IsAnalogInput(m_nSubdevice)) {
        const std::string which = m_config.m_nSubdevice >= 0
                                      ? "subdevice " + std::to_string(m_nSubdevice) + " is"
                                      : "there is";
        Close();
        return Fail(kErrNoAnalogInput, which + " no analog input");
    }
    // A negative channel count is taken as none, so every channel is then refused.
    m_nChannels = std::max(0, m_calls->Channels(m_nSubdevice));
    m_bCommands = m_calls->CanRunCommands(m_nSubdevice);
    // The notice is written once per board object, not at every reopen.
    if (!m_bCommands && !m_bToldPaced) {
        m_bToldPaced = true;
        m_notices << "Zevodu: " << m_config.m_strDevice << " subdevice " << m_nSubdevice
                  << " cannot run timed commands; its scans are paced single readings.\n";
    }
    return kNoErrors;
}

void CComediBoard::Close() {
    if (m_bOpen) {
        m_calls->Close();
        m_bOpen = false;
    }
}

int CComediBoard::ChooseRange(int channel, int gain) {
    const int count = m_calls->Ranges(m_nSubdevice, channel);
    // A configured range is used whatever the gain, as long as the channel has it; otherwise -1
    // becomes kErrBadGain.
    if (m_config.m_nRange >= 0) {
        return m_config.m_nRange < count ? m_config.m_nRange : -1;
    }
    if (gain < 0 || gain > kMaxGainCode || count < 1) {
        return -1;
    }
    const double span = kComediGainVolts[gain];
    int best = -1;
    double bestWidth = 0.0;
    int widest = -1;
    double widestWidth = 0.0;
    for (int range = 0; range < count; ++range) {
        CComediRange r;
        // Only voltage ranges that straddle zero count; a range the call cannot describe is
        // skipped too.
        if (!m_calls->Range(m_nSubdevice, channel, range, r) || !r.m_bVolts || !(r.m_dMin < 0.0) ||
            !(r.m_dMax > 0.0)) {
            continue;
        }
        const double width = r.m_dMax - r.m_dMin;
        // A hair of tolerance: drivers state ±1.25 V as 1.2499 and the like.
        if (r.m_dMin <= -span * 0.999 && r.m_dMax >= span * 0.999 &&
            (best < 0 || width < bestWidth)) {
            best = range;
            bestWidth = width;
        }
        if (widest < 0 || width > widestWidth) {
            widest = range;
            widestWidth = width;
        }
    }
    // No range holds the span: the widest bipolar one clips least; without any, the first.
    return best >= 0 ? best : (widest >= 0 ? widest : 0);
}

// Raw counts are clamped at maxdata and scaled to 0..4095: with maxdata 65535, raw 32768 gives
// round(2047.53) = 2048; maxdata 0 gives 0 rather than a division by zero.
std::uint16_t CComediBoard::ToReading(std::uint32_t raw, std::uint32_t maxdata) {
    if (maxdata == 0) {
        return 0;
    }
    const double scaled =
        static_cast<double>(std::min(raw, maxdata)) * 4095.0 / static_cast<double>(maxdata);
    return static_cast<std::uint16_t>(std::lround(scaled));
}

int CComediBoard::AIn(int channel, int gain, std::uint16_t* value) {
    if (const int error = Open()) {
        return error;
    }
    if (channel < 0 || channel >= m_nChannels) {
        return kErrBadChannel;
    }
    if (value == nullptr) {
        return kErrNullPointer;
    }
    const int range = ChooseRange(channel, gain);
    if (range < 0) {
        return kErrBadGain;
    }
    std::uint32_t raw = 0;
    if (const int error = m_calls->DataRead(m_nSubdevice, channel, range, raw)) {
        return DeviceFailure(error, "reading");
    }
    *value = ToReading(raw, m_calls->MaxData(m_nSubdevice, channel));
    return kNoErrors;
}

int CComediBoard::AInScan(int lowChannel, int highChannel, long count, long* rate, int gain,
                          std::uint16_t* buffer, int options) {
    (void)options;
    if (const int error = Open()) {
        // A scan reports a device it cannot find as kErrDeviceGone, where AIn reports
        // kErrNoDevice.
        return error == kErrNoDevice ? kErrDeviceGone : error;
    }
    if (const int error = CheckScanArguments({m_nChannels, false}, lowChannel, highChannel, count,
                                             rate, gain, buffer)) {
        return error;
    }
    // The range is chosen for the lowest channel and used for every channel of the scan.
    const int range = ChooseRange(lowChannel, gain);
    if (range < 0) {
        return kErrBadGain;
    }
    return m_bCommands ? ScanByCommand(lowChannel, highChannel, count, rate, range, buffer)
                       : ScanByReadings(lowChannel, highChannel, count, rate, range, buffer);
}

int CComediBoard::ScanByCommand(int lowChannel, int highChannel, long count, long* rate, int range,
                                std::uint16_t* buffer) {
    // The deadline starts before the command is prepared, so the setup counts against the scan's
    // timeout.
    const auto deadline = Clock::now() + ScanTimeout(count, *rate);
    const double asked = static_cast<double>(*rate);
    // Reads of the device file deliver from its read subdevice, whichever runs the command.
    if (const int error = m_calls->SetReadSubdevice(m_nSubdevice)) {
        return DeviceFailure(error, "choosing the subdevice to read");
    }
    double kept = asked;
    // TestCommand writes back into kept the rate the driver would run at.
    if (const int error =
            m_calls->TestCommand(m_nSubdevice, lowChannel, highChannel, range, kept)) {
        return DeviceFailure(error, "preparing the acquisition");
    }
    // Whether a slower rate still carries the engine's bands is the channel's to judge.
    if (!std::isfinite(kept) || kept <= 0.0) {
        return Fail(kErrBadRate, RatesText(kept, asked));
    }
    const int channels = highChannel - lowChannel + 1;
    // Scans round up: 10 readings over 3 channels need 4 scans, 12 samples, of which the last 2
    // are not copied.
    const long scans = (count + channels - 1) / channels;
    // When RateKept does not accept the driver's rate the readings are resampled; the device runs
    // at kept, so the scans plus twice the lead shrink by kept/asked, e.g. 0.8 for asked 1000 and
    // kept 800, rounded up.
    const bool resample = !RateKept(kept, asked);
    // Resampled scans take a lead for the filter to fill and as much again so that the filter's
    // tail stays beyond the readings kept.
    const long deviceScans =
        resample ? static_cast<long>(std::ceil(
                       static_cast<double>(scans + 2 * static_cast<long>(kResampleLeadReadings)) *
                       kept / asked))
                 : scans;
    std::vector<std::uint32_t> raw;
    if (const int error = RunCommand(deviceScans * channels, deadline, raw)) {
        return error;
    }
    if (resample) {
        if (const int error = Resample(raw, lowChannel, channels, kept, asked, count, buffer)) {
            return error;
        }
        // The device's own rate is kept for BoardDeviceRate while *rate still shows the asked one.
        m_nDeviceRate = std::lround(kept);
        return kNoErrors;  // *rate stays: the readings are at the asked rate
    }
    for (long i = 0; i < count; ++i) {
        const int channel = lowChannel + static_cast<int>(i % channels);
        buffer[i] =
            ToReading(raw[static_cast<std::size_t>(i)], m_calls->MaxData(m_nSubdevice, channel));
    }
    m_nDeviceRate = 0;
    *rate = std::lround(kept);
    return kNoErrors;
}

int CComediBoard::RunCommand(long count, Clock::time_point deadline,
                             std::vector<std::uint32_t>& raw) {
    // The count is in samples over all channels together.
    if (const int error = m_calls->StartCommand(count)) {
        return DeviceFailure(error, "starting the acquisition");
    }
    raw.assign(static_cast<std::size_t>(count), 0);
    long got = 0;
    while (got < count) {
        // Each read waits only for the time left; with none left the loop fails as a timeout
        // without calling the device.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        long read = 0;
        const int error =
            left.count() <= 0
                ? ETIMEDOUT
                : m_calls->ReadCommand(raw.data() + got, count - got,
                                       static_cast<int>(std::min<long long>(left.count(), INT_MAX)),
                                       read);
        if (error != 0) {
            if (m_bOpen) {
                m_calls->Cancel(m_nSubdevice);
            }
            return DeviceFailure(error, "scanning");
        }
        // The clamp keeps a read count below zero or beyond what is missing from moving got
        // outside 0..count.
        got += std::clamp(read, 0L, count - got);
    }
    // The subdevice is free for the next command, whatever the driver still holds.
    m_calls->Cancel(m_nSubdevice);
    return kNoErrors;
}

int CComediBoard::Resample(const std::vector<std::uint32_t>& raw, int lowChannel, int channels,
                           double deviceRate, double scanRate, long count, std::uint16_t* buffer) {
    // Each channel is resampled on its own from its interleaved samples.
    const std::size_t deviceScans = raw.size() / static_cast<std::size_t>(channels);
    std::vector<float> samples(deviceScans);
    std::vector<std::uint16_t> out;
    for (int c = 0; c < channels; ++c) {
        const std::uint32_t maxdata = m_calls->MaxData(m_nSubdevice, lowChannel + c);
        // Through the reading scale, so that a rate the device keeps and one it does not give
        // the same readings of the same input.
        for (std::size_t i = 0; i < deviceScans; ++i) {
            const int reading = ToReading(
                raw[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)], maxdata);
            // Readings are centred on 2048 and scaled by 2048, giving floats about -1..1 for
            // CAudioReadings.
            samples[i] = static_cast<float>(reading - 2048) / 2048.0f;
        }
        // A fresh CAudioReadings for each channel, so no filter state carries over from the one
        // before.
        CAudioReadings readings(deviceRate, scanRate);
        out.clear();
        readings.Push(samples.data(), samples.size(), out);
        readings.Flush(out);
        for (long i = c, scan = 0; i < count; i += channels, ++scan) {
            // The first kResampleLeadReadings outputs are the filter's fill: scan n of the channel
            // comes from out[lead + n].
            const std::size_t at = kResampleLeadReadings + static_cast<std::size_t>(scan);
            if (at >= out.size()) {
                return Fail(kErrDeviceFailed, "resampling from " + RatesText(deviceRate, scanRate) +
                                                  " gave too few readings");
            }
            buffer[i] = out[at];
        }
    }
    return kNoErrors;
}

// Each scan's first reading waits until started plus scans times the period: at 100 per second the
// fourth scan starts 30 ms after the first.
int CComediBoard::ScanByReadings(int lowChannel, int highChannel, long count, long* rate, int range,
                                 std::uint16_t* buffer) {
    const auto started = m_pacer->Now();
    const auto deadline = started + ScanTimeout(count, *rate);
    const int channels = highChannel - lowChannel + 1;
    const double period = 1.0 / static_cast<double>(*rate);
    long scans = 0;
    for (long i = 0; i < count; ++i) {
        const int channel = lowChannel + static_cast<int>(i % channels);
        if (i % channels == 0) {
            m_pacer->SleepUntil(
                started + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(static_cast<double>(scans) * period)));
            ++scans;
        }
        // The deadline is checked before each reading, so a device that falls behind fails as
        // kErrScanTimeout.
        if (m_pacer->Now() > deadline) {
            return DeviceFailure(ETIMEDOUT, "reading");
        }
        std::uint32_t raw = 0;
        if (const int error = m_calls->DataRead(m_nSubdevice, channel, range, raw)) {
            return DeviceFailure(error, "reading");
        }
        buffer[i] = ToReading(raw, m_calls->MaxData(m_nSubdevice, channel));
    }
    // Each scan has its period to be read in: one that took longer than all of them together
    // did not keep the rate, and its readings would pass for another frequency.
    const double seconds = std::chrono::duration<double>(m_pacer->Now() - started).count();
    // No elapsed time counts as infinitely fast, so the rate check passes.
    const double achieved = seconds > 0.0 ? static_cast<double>(scans) / seconds : HUGE_VAL;
    // The achieved rate may fall short of the asked one by the fraction kRateTolerance; below that
    // the scan fails as kErrBadRate though every reading was taken, and *rate is never written
    // back here.
    if (achieved < static_cast<double>(*rate) * (1.0 - kRateTolerance)) {
        return Fail(kErrBadRate, "paced single readings " + RatesText(achieved, *rate));
    }
    m_nDeviceRate = 0;
    return kNoErrors;
}

// Keys match whatever their case; Device is required and must be a comedi path, Subdevice and
// Range take 0..255, a repeated key overrides the earlier one, and any other key refuses the
// section.
std::unique_ptr<CBoardKind> CreateComediBoard(const CBoardSection& section, std::string& problem) {
    CComediBoardConfig config;
    bool named = false;
    for (const CBoardSection::CEntry& entry : section.Keys()) {
        const std::string key = Lower(entry.m_strKey);
        if (key == "device") {
            // Only a comedi device file: the library sends its requests to whatever it opens.
            if (!ComediDeviceSubdevice(entry.m_strValue)) {
                problem = section.BadValue(entry,
                                           "a comedi device, /dev/comedi0 to /dev/comedi999 or "
                                           "one subdevice's file such as /dev/comedi0_subd2");
                return nullptr;
            }
            config.m_strDevice = entry.m_strValue;
            named = true;
        } else if (key == "subdevice" || key == "range") {
            const auto number = ParseBoardInteger(entry.m_strValue);
            if (!number || *number < 0 || *number > 255) {
                problem = section.BadValue(entry, "a number from 0 to 255");
                return nullptr;
            }
            (key == "range" ? config.m_nRange : config.m_nSubdevice) = static_cast<int>(*number);
        } else {
            problem = section.UnknownKey(entry);
            return nullptr;
        }
    }
    if (!named) {
        // The problem is tied to the section's own line, since no entry is at fault.
        problem = section.Problem({"", "", section.m_nLine},
                                  "[Board" + std::to_string(section.m_nBoard) +
                                      "] of kind comedi needs Device = /dev/comediN");
        return nullptr;
    }
    // Notices go to std::clog, and with no pacer given scans are paced by the steady clock.
    return std::make_unique<CComediBoard>(std::move(config), MakeComediLibCalls(), std::clog);
}

// Probes /dev/comedi0 to /dev/comedi15, skipping paths that are absent or not character devices;
// each found device is listed with its description or why it could not be opened.
std::vector<CInputDevice> ListComediDevices() {
    std::vector<CInputDevice> devices;
    for (int n = 0; n < 16; ++n) {
        const std::string path = "/dev/comedi" + std::to_string(n);
        struct stat status;
        if (::stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) {
            continue;
        }
        auto calls = MakeComediLibCalls();
        const int error = calls->Open(path);
        devices.push_back(
            {path, error == 0 ? calls->Describe() : "cannot be opened: " + SystemText(error)});
    }
    return devices;
}

}  // namespace zv
