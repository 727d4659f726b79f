/*
 * Implements the narrow comedi interface on comedilib with one open device handle. A timed
 * acquisition goes TestCommand, then StartCommand with a reading count, then repeated ReadCommand
 * calls until ENODATA or an error, with Cancel to stop early. The tested command, its channel
 * list, its subdevice and the sample width stay in the object between those calls. Bytes of a
 * reading that one read splits are held until the next read completes it. Every failure comes back
 * as a system error number, taken from errno or from comedi's own number.
 */
#include <comedilib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "comedi_calls.h"

namespace zv {
namespace {

// comedilib keeps its own error number; system failures carry the system's.
int LastError() {
    // Values from 1 to 0xFFF pass through as system error numbers; anything else, zero included,
    // becomes EIO, so a failed call never returns 0.
    const int error = comedi_errno();
    return error > 0 && error < 0x1000 ? error : EIO;
}

class CComediLibCalls : public CComediCalls {
public:
    ~CComediLibCalls() override { Close(); }

    int Open(const std::string& path) override {
        // Closing first releases any handle from an earlier Open and drops its pending bytes.
        Close();
        // Cleared so that a failure which leaves errno unset falls back to comedi's number and not
        // to a stale errno.
        errno = 0;
        // The library would print every failure itself; the board reports them instead.
        comedi_loglevel(0);
        m_device = comedi_open(path.c_str());
        if (m_device == nullptr) {
            return errno != 0 ? errno : LastError();
        }
        return 0;
    }
    void Close() override {
        if (m_device != nullptr) {
            comedi_close(m_device);
            m_device = nullptr;
        }
        m_pending.clear();
    }
    int FindAnalogInput() override {
        return comedi_find_subdevice_by_type(m_device, COMEDI_SUBD_AI, 0);
    }
    bool IsAnalogInput(int subdevice) override {
        return comedi_get_subdevice_type(m_device, Sub(subdevice)) == COMEDI_SUBD_AI;
    }
    bool CanRunCommands(int subdevice) override {
        const int flags = comedi_get_subdevice_flags(m_device, Sub(subdevice));
        return flags >= 0 && (flags & SDF_CMD_READ) != 0;
    }
    int Channels(int subdevice) override { return comedi_get_n_channels(m_device, Sub(subdevice)); }
    int Ranges(int subdevice, int channel) override {
        return comedi_get_n_ranges(m_device, Sub(subdevice), Sub(channel));
    }
    bool Range(int subdevice, int channel, int range, CComediRange& out) override {
        const comedi_range* found =
            comedi_get_range(m_device, Sub(subdevice), Sub(channel), Sub(range));
        if (found == nullptr) {
            return false;
        }
        out = {found->min, found->max, found->unit == UNIT_volt};
        return true;
    }
    std::uint32_t MaxData(int subdevice, int channel) override {
        return comedi_get_maxdata(m_device, Sub(subdevice), Sub(channel));
    }
    int DataRead(int subdevice, int channel, int range, std::uint32_t& value) override {
        lsampl_t data = 0;
        if (comedi_data_read(m_device, Sub(subdevice), Sub(channel), Sub(range), AREF_GROUND,
                             &data) < 0) {
            return LastError();
        }
        value = data;
        return 0;
    }
    int SetReadSubdevice(int subdevice) override {
        // Already the read subdevice: nothing to change.
        if (comedi_get_read_subdevice(m_device) == subdevice) {
            return 0;
        }
        if (comedi_set_read_subdevice(m_device, Sub(subdevice)) < 0) {
            return LastError();
        }
        // Kernels without the request accept nothing, but an old library may not say so.
        return comedi_get_read_subdevice(m_device) == subdevice ? 0 : EINVAL;
    }
    int TestCommand(int subdevice, int lowChannel, int highChannel, int range,
                    double& rate) override {
        m_pending.clear();
        m_nSubdevice = subdevice;
        // Subdevices flagged SDF_LSAMPL deliver 4-byte readings and the others 2-byte ones;
        // ReadCommand decodes by this width.
        m_nSampleSize =
            (comedi_get_subdevice_flags(m_device, Sub(subdevice)) & SDF_LSAMPL) != 0 ? 4 : 2;
        const unsigned channels = static_cast<unsigned>(highChannel - lowChannel + 1);
        m_chanlist.clear();
        for (int channel = lowChannel; channel <= highChannel; ++channel) {
            m_chanlist.push_back(CR_PACK(channel, range, AREF_GROUND));
        }
        std::memset(&m_command, 0, sizeof m_command);
        // Scan period in nanoseconds: 1000 scans per second gives 1e6 ns, rounded to 1000000.
        const double period = 1e9 / rate;
        if (comedi_get_cmd_generic_timed(m_device, Sub(subdevice), &m_command, channels,
                                         static_cast<unsigned>(std::lround(period))) < 0) {
            return LastError();
        }
        // The command points into the member channel list, so the list outlives this call and
        // lasts until the command is started.
        m_command.chanlist = m_chanlist.data();
        m_command.chanlist_len = channels;
        // A stop count of 1 is only for the test; StartCommand sets the real count.
        m_command.stop_src = TRIG_COUNT;
        m_command.stop_arg = 1;
        // The test adjusts the arguments to what the driver can do; a second pass confirms.
        int tested = comedi_command_test(m_device, &m_command);
        if (tested > 0) {
            tested = comedi_command_test(m_device, &m_command);
        }
        // A result still positive after the second pass means the driver would not settle the
        // arguments, which is reported as EINVAL.
        if (tested != 0) {
            return tested < 0 ? LastError() : EINVAL;
        }
        // The rate comes back from the adjusted period: a driver that moves it to 1024000 ns gives
        // about 976.6 scans per second.
        if (m_command.scan_begin_src == TRIG_TIMER && m_command.scan_begin_arg > 0) {
            rate = 1e9 / m_command.scan_begin_arg;
        }
        return 0;
    }
    int StartCommand(long count) override {
        m_pending.clear();
        const long channels = std::max<long>(1, m_command.chanlist_len);
        m_command.chanlist = m_chanlist.data();
        // stop_arg counts scans, so readings are rounded up to whole scans: 10 readings over 3
        // channels gives 4 scans, 12 readings.
        m_command.stop_arg = static_cast<unsigned>((count + channels - 1) / channels);
        if (comedi_command(m_device, &m_command) < 0) {
            return LastError();
        }
        return 0;
    }
    int ReadCommand(std::uint32_t* readings, long count, int timeoutMs, long& got) override {
        got = 0;
        pollfd wait = {comedi_fileno(m_device), POLLIN, 0};
        const int ready = ::poll(&wait, 1, timeoutMs);
        if (ready < 0) {
            return errno;
        }
        if (ready == 0) {
            return ETIMEDOUT;
        }
        // Room for count readings at the command's sample width.
        std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * m_nSampleSize);
        // Asks for count readings' worth less the bytes already pending, so the decoded readings
        // never exceed count. With count 4, 2-byte samples and 1 byte pending, it reads at most 7
        // bytes, making 8 bytes, or 4 readings.
        const ssize_t read = ::read(wait.fd, bytes.data(), bytes.size() - m_pending.size());
        if (read < 0) {
            return errno;
        }
        if (read == 0) {
            // The command ended: by itself, or because the device went away, which only a
            // question to the device tells apart.
            if (comedi_get_subdevice_flags(m_device, Sub(m_nSubdevice)) < 0) {
                return LastError();
            }
            return ENODATA;
        }
        m_pending.insert(m_pending.end(), bytes.begin(), bytes.begin() + read);
        // Only whole readings are decoded; a trailing part stays pending for the next read.
        const std::size_t whole = m_pending.size() / m_nSampleSize;
        for (std::size_t i = 0; i < whole; ++i) {
            const unsigned char* at = m_pending.data() + i * m_nSampleSize;
            if (m_nSampleSize == 4) {
                std::uint32_t value;
                // memcpy reads the bytes whatever their alignment, in the host's byte order.
                std::memcpy(&value, at, 4);
                readings[i] = value;
            } else {
                std::uint16_t value;
                std::memcpy(&value, at, 2);
                readings[i] = value;
            }
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + whole * m_nSampleSize);
        got = static_cast<long>(whole);
        return 0;
    }
    void Cancel(int subdevice) override {
        // Cancels only with an open device; the pending bytes are dropped either way.
        if (m_device != nullptr) {
            comedi_cancel(m_device, Sub(subdevice));
        }
        m_pending.clear();
    }
    std::string Describe() override {
        const char* driver = comedi_get_driver_name(m_device);
        const char* board = comedi_get_board_name(m_device);
        return std::string(driver != nullptr ? driver : "?") + ", " +
               (board != nullptr ? board : "?");
    }

private:
    // comedilib takes unsigned indices; a negative value turns into a very large unsigned one.
    static unsigned Sub(int value) { return static_cast<unsigned>(value); }

    comedi_t* m_device = nullptr;
    int m_nSubdevice = 0;  // of the tested command
    comedi_cmd m_command{};
    std::size_t m_nSampleSize = 2;
    std::vector<unsigned> m_chanlist;
    std::vector<unsigned char> m_pending;  // part of a reading a read split
};

}  // namespace

// The device stays closed until Open is called.
std::unique_ptr<CComediCalls> MakeComediLibCalls() {
    return std::make_unique<CComediLibCalls>();
}

}  // namespace zv
