// A comedi device in the driver's place: its answers are set by the test, which keeps a handle
// on them after the board has taken the calls.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/comedi_board.h"
#include "acquisition/comedi_calls.h"

namespace zv::testing {

struct CFakeComediState {
    bool present = true;   // the device file is there
    int openError = 0;     // when present
    bool commands = true;  // the subdevice runs input commands
    int analogInput = 0;   // the analog input subdevice, -1: none
    int channels = 4;
    std::vector<CComediRange> ranges = {{-10, 10, true}, {-5, 5, true}, {-1, 1, true}};
    std::uint32_t maxdata = 65535;
    std::uint32_t next = 0;           // the device's readings count up from here
    int readSubdevice = 0;            // the subdevice the device file reads from
    bool readSubdeviceSticks = true;  // setting the read subdevice takes
    int commandError = 0;             // returned by TestCommand
    int readError = 0;                // returned by ReadCommand and DataRead
    long chunk = 300;                 // readings a command hands over per read
    double keptRate = 0;              // the rate a command keeps; 0: the one asked for
    long endAfter = -1;        // readings after which a command ends by itself; -1: at its count
    bool vanishAtEnd = false;  // the device goes away when a command ends by itself
    // The paced readings' clock: each single reading takes this long.
    std::chrono::nanoseconds readTime{0};
    CComediPacer::TimePoint now{};

    bool open = false;
    long left = 0;  // readings the running command still has
    std::vector<std::string> calls;
};

class CFakeComedi : public CComediCalls {
public:
    explicit CFakeComedi(std::shared_ptr<CFakeComediState> state) : m_s(std::move(state)) {}

    int Open(const std::string& path) override {
        m_s->calls.push_back("open " + path);
        if (!m_s->present) {
            return ENOENT;
        }
        m_s->open = m_s->openError == 0;
        return m_s->openError;
    }
    void Close() override {
        m_s->calls.push_back("close");
        m_s->open = false;
    }
    int FindAnalogInput() override { return m_s->analogInput; }
    bool IsAnalogInput(int subdevice) override { return subdevice == m_s->analogInput; }
    bool CanRunCommands(int) override { return m_s->commands; }
    int Channels(int) override { return m_s->channels; }
    int Ranges(int, int) override { return static_cast<int>(m_s->ranges.size()); }
    bool Range(int, int, int range, CComediRange& out) override {
        out = m_s->ranges.at(static_cast<std::size_t>(range));
        return true;
    }
    std::uint32_t MaxData(int, int) override { return m_s->maxdata; }
    int DataRead(int subdevice, int channel, int range, std::uint32_t& value) override {
        m_s->calls.push_back("read " + std::to_string(subdevice) + " " + std::to_string(channel) +
                             " " + std::to_string(range));
        if (const int error = Gone() != 0 ? Gone() : m_s->readError) {
            return error;
        }
        value = m_s->next++;
        m_s->now += m_s->readTime;
        return 0;
    }
    int SetReadSubdevice(int subdevice) override {
        m_s->calls.push_back("read from " + std::to_string(subdevice));
        if (const int error = Gone()) {
            return error;
        }
        if (m_s->readSubdeviceSticks) {
            m_s->readSubdevice = subdevice;
        }
        return m_s->readSubdevice == subdevice ? 0 : EINVAL;
    }
    int TestCommand(int subdevice, int low, int high, int range, double& rate) override {
        m_s->calls.push_back("test " + std::to_string(subdevice) + " " + std::to_string(low) + "-" +
                             std::to_string(high) + " " + std::to_string(range) + " " +
                             std::to_string(std::lround(rate)));
        if (const int error = Gone()) {
            return error;
        }
        if (m_s->commandError != 0) {
            return m_s->commandError;
        }
        if (m_s->keptRate > 0) {
            rate = m_s->keptRate;
        }
        return 0;
    }
    int StartCommand(long count) override {
        m_s->calls.push_back("start " + std::to_string(count));
        if (const int error = Gone()) {
            return error;
        }
        m_s->left = m_s->endAfter >= 0 ? std::min(count, m_s->endAfter) : count;
        return 0;
    }
    int ReadCommand(std::uint32_t* readings, long count, int timeoutMs, long& got) override {
        got = 0;
        if (timeoutMs <= 0) {
            return ETIMEDOUT;
        }
        if (const int error = Gone() != 0 ? Gone() : m_s->readError) {
            return error;
        }
        if (m_s->left == 0) {
            return ENODATA;  // ended with the device there
        }
        got = std::min({count, m_s->chunk, m_s->left});
        for (long i = 0; i < got; ++i) {
            readings[i] = m_s->next++;
        }
        m_s->left -= got;
        if (m_s->left == 0 && m_s->vanishAtEnd) {
            m_s->present = false;
        }
        return 0;
    }
    void Cancel(int) override {
        m_s->calls.push_back("cancel");
        m_s->left = 0;
    }
    std::string Describe() override { return "fake_driver, fake board"; }

private:
    int Gone() const {
        if (!m_s->open) {
            return ENODEV;
        }
        return m_s->present ? 0 : ENODEV;
    }
    std::shared_ptr<CFakeComediState> m_s;
};

// Paced single readings on the device's clock: sleeping moves it on at once.
class CFakePacer : public CComediPacer {
public:
    explicit CFakePacer(std::shared_ptr<CFakeComediState> state) : m_s(std::move(state)) {}
    TimePoint Now() override { return m_s->now; }
    void SleepUntil(TimePoint when) override { m_s->now = std::max(m_s->now, when); }

private:
    std::shared_ptr<CFakeComediState> m_s;
};

}  // namespace zv::testing
