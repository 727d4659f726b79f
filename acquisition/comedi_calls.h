// The few comedilib calls the comedi board makes, behind one narrow interface so that tests can
// put a fake device in the driver's place. Failures give the system's error number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zv {

struct CComediRange {
    double m_dMin = 0.0;
    double m_dMax = 0.0;
    bool m_bVolts = false;  // the unit is volts (not milliamperes or none)
};

class CComediCalls {
public:
    virtual ~CComediCalls() = default;
    // Opens the device file; 0 or the error number.
    virtual int Open(const std::string& path) = 0;
    virtual void Close() = 0;
    // The first analog input subdevice, or -1.
    virtual int FindAnalogInput() = 0;
    virtual bool IsAnalogInput(int subdevice) = 0;
    // The subdevice can run input commands (timed acquisitions).
    virtual bool CanRunCommands(int subdevice) = 0;
    virtual int Channels(int subdevice) = 0;  // -1 on failure
    virtual int Ranges(int subdevice, int channel) = 0;
    virtual bool Range(int subdevice, int channel, int range, CComediRange& out) = 0;
    virtual std::uint32_t MaxData(int subdevice, int channel) = 0;  // 0 on failure
    // One reading; 0 or the error number.
    virtual int DataRead(int subdevice, int channel, int range, std::uint32_t& value) = 0;
    // Makes the subdevice the one the device file's reads deliver from, and checks that it
    // took: drivers read their default subdevice otherwise. 0 or the error number.
    virtual int SetReadSubdevice(int subdevice) = 0;
    // Prepares a command of channels low..high scanned at rate scans per second and lets the
    // driver adjust it; writes back the rate the device will keep. Starts nothing. 0 or the
    // error number.
    virtual int TestCommand(int subdevice, int lowChannel, int highChannel, int range,
                            double& rate) = 0;
    // Starts the tested command for count readings. 0 or the error number.
    virtual int StartCommand(long count) = 0;
    // Reads what the running command has delivered, at most count readings, waiting at most
    // timeoutMs for some. 0 or the error number: ETIMEDOUT when nothing came in time, ENODATA
    // when the command has ended with the device still there, the device's error (ENODEV) when
    // it ended because the device went away.
    virtual int ReadCommand(std::uint32_t* readings, long count, int timeoutMs, long& got) = 0;
    virtual void Cancel(int subdevice) = 0;
    // Driver and board name of the open device.
    virtual std::string Describe() = 0;
};

// The calls made on the real comedilib.
std::unique_ptr<CComediCalls> MakeComediLibCalls();

}  // namespace zv
