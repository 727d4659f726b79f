// A data-acquisition board driven by the kernel's comedi drivers through comedilib
// (Kind = comedi). Single readings are one data read; scans are timed commands at the asked
// rate (resampled to it when the driver keeps another), or paced single readings on
// subdevices that cannot run commands.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board_kind.h"
#include "comedi_calls.h"

namespace zv {

struct CComediBoardConfig {
    std::string m_strDevice;  // /dev/comediN or /dev/comediN_subdM
    int m_nSubdevice = -1;    // -1: M of a subdevice's file, else the first analog input
    int m_nRange = -1;        // -1: chosen from the gain code
};

// The input span of each gain code 0 to 15 in volts either side of zero. The board takes the
// narrowest bipolar range of the device that holds that span.
extern const double kComediGainVolts[16];

// The time paced single readings are taken by; tests put one in that they step themselves.
class CComediPacer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~CComediPacer() = default;
    virtual TimePoint Now() = 0;
    virtual void SleepUntil(TimePoint when) = 0;
};

class CComediBoard : public CBoardKind {
public:
    // notices receives the one line saying that scans are paced single readings; pacer null:
    // the steady clock.
    CComediBoard(CComediBoardConfig config, std::unique_ptr<CComediCalls> calls,
                 std::ostream& notices, std::unique_ptr<CComediPacer> pacer = nullptr);
    ~CComediBoard() override;

    int Open() override;
    int AIn(int channel, int gain, std::uint16_t* value) override;
    int AInScan(int lowChannel, int highChannel, long count, long* rate, int gain,
                std::uint16_t* buffer, int options) override;
    void Close() override;
    std::string FailureDetail() const override { return m_strDetail; }
    int FailureErrno() const override { return m_nErrno; }
    long DeviceRate() const override { return m_nDeviceRate; }

    // The comedi range a gain code reads through on a channel, or -1 when there is none.
    int ChooseRange(int channel, int gain);
    // A device reading 0..maxdata as a reading 0..4095.
    static std::uint16_t ToReading(std::uint32_t raw, std::uint32_t maxdata);

private:
    int Fail(int code, const std::string& why, int systemError = 0);
    // A failure of the open device: one that went away is closed, to be opened again later.
    int DeviceFailure(int error, const char* during);
    int ScanByCommand(int lowChannel, int highChannel, long count, long* rate, int range,
                      std::uint16_t* buffer);
    // Runs the tested command for count device readings into raw.
    int RunCommand(long count, std::chrono::steady_clock::time_point deadline,
                   std::vector<std::uint32_t>& raw);
    // Device readings of channels low.. at the device's rate into count readings at the
    // scan's rate.
    int Resample(const std::vector<std::uint32_t>& raw, int lowChannel, int channels,
                 double deviceRate, double scanRate, long count, std::uint16_t* buffer);
    int ScanByReadings(int lowChannel, int highChannel, long count, long* rate, int range,
                       std::uint16_t* buffer);

    CComediBoardConfig m_config;
    std::unique_ptr<CComediCalls> m_calls;
    std::ostream& m_notices;
    std::unique_ptr<CComediPacer> m_pacer;
    bool m_bOpen = false;
    bool m_bWasOpen = false;  // opened once: failing to open again means the device went away
    int m_nSubdevice = -1;
    int m_nChannels = 0;
    bool m_bCommands = false;
    bool m_bToldPaced = false;
    long m_nDeviceRate = 0;
    std::string m_strDetail;
    int m_nErrno = 0;  // the system's error behind m_strDetail
};

std::unique_ptr<CBoardKind> CreateComediBoard(const CBoardSection& section, std::string& problem);
// A Device value the board opens: /dev/comediN, or /dev/comediN_subdM for one subdevice's file.
// Its M, -1 for a whole device's file; nullopt for anything else.
std::optional<int> ComediDeviceSubdevice(const std::string& path);
// The comedi devices present (/dev/comedi0 to /dev/comedi15).
std::vector<CInputDevice> ListComediDevices();

}  // namespace zv
