// A stand-in for comedilib with a device that behaves as the kernel's comedi_test driver does,
// loaded in the real library's place (LD_LIBRARY_PATH) so that the tester's calls run as they
// are. Only the calls the tester makes exist.
//
// The device files it knows come from the file named by ZEVODU_STANDIN_COMEDI, read at every
// open, one section per device file:
//
//   [/dev/comedi0]
//   samples = 16            ; 16 or 32 bits a sample
//   commands = yes          ; the analog inputs run input commands
//   read_subdevice = 0      ; the subdevice the file reads from until told otherwise
//   wave = 2 0 sine 12500 0.5   ; subdevice, channel: a sine of that frequency and amplitude
//   wave = 0 1 ramp             ; a ramp of one reading step per sample
//   chunk = 333             ; bytes handed over per read (odd: reads split samples)
//   end_after = 3000        ; every command ends by itself after so many scans
//   vanish_after = 3000     ; the device goes away after so many scans of a command
//
// Every device has two analog inputs, subdevices 0 and 2, and an analog output, 1; each has
// four channels. A channel without a wave plays silence (mid-scale). Scan periods are rounded to
// whole microseconds, and readings come at that pace from a pipe, as the driver's buffer would.
#include <comedilib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct CWave {
    unsigned subdevice = 0;
    unsigned channel = 0;
    bool ramp = false;
    double frequency = 0.0;
    double amplitude = 0.0;  // a fraction of half the scale
};

struct CDeviceConfig {
    bool lsampl = false;
    bool commands = true;
    unsigned readSubdevice = 0;
    std::vector<CWave> waves;
    std::size_t chunk = 333;
    long long endAfter = -1;
    long long vanishAfter = -1;
};

constexpr unsigned kSubdevices = 3;
constexpr unsigned kChannels = 4;
constexpr int kTypes[kSubdevices] = {COMEDI_SUBD_AI, COMEDI_SUBD_AO, COMEDI_SUBD_AI};
comedi_range g_ranges[] = {
    {-10.0, 10.0, UNIT_volt}, {-5.0, 5.0, UNIT_volt}, {-1.0, 1.0, UNIT_volt}};
constexpr unsigned kRanges = sizeof g_ranges / sizeof g_ranges[0];

thread_local int t_error = 0;
std::atomic<int> g_logLevel{1};

int Failure(int error) {
    t_error = error;
    errno = error;
    return -1;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The section of path in the configuration, or false when there is none.
bool ReadConfig(const std::string& path, CDeviceConfig& config) {
    const char* file = std::getenv("ZEVODU_STANDIN_COMEDI");
    if (file == nullptr) {
        return false;
    }
    std::ifstream in(file);
    std::string line;
    bool inside = false;
    bool found = false;
    while (std::getline(in, line)) {
        line = Trim(line.substr(0, line.find(';')));
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            inside = line == "[" + path + "]";
            found = found || inside;
            continue;
        }
        const auto equals = line.find('=');
        if (!inside || equals == std::string::npos) {
            continue;
        }
        const std::string key = Trim(line.substr(0, equals));
        std::istringstream value(line.substr(equals + 1));
        if (key == "samples") {
            int bits = 16;
            value >> bits;
            config.lsampl = bits == 32;
        } else if (key == "commands") {
            std::string word;
            value >> word;
            config.commands = word == "yes";
        } else if (key == "read_subdevice") {
            value >> config.readSubdevice;
        } else if (key == "wave") {
            CWave wave;
            std::string kind;
            value >> wave.subdevice >> wave.channel >> kind;
            wave.ramp = kind == "ramp";
            if (!wave.ramp) {
                value >> wave.frequency >> wave.amplitude;
            }
            config.waves.push_back(wave);
        } else if (key == "chunk") {
            value >> config.chunk;
            config.chunk = std::max<std::size_t>(config.chunk, 1);
        } else if (key == "end_after") {
            value >> config.endAfter;
        } else if (key == "vanish_after") {
            value >> config.vanishAfter;
        }
    }
    return found;
}

lsampl_t MaxData(const CDeviceConfig& config) {
    return config.lsampl ? 0xFFFFFFu : 0xFFFFu;
}

// Sample index of a channel of a subdevice, taken at seconds.
lsampl_t Value(const CDeviceConfig& config, unsigned subdevice, unsigned channel,
               unsigned long long index, double seconds) {
    const double maxdata = MaxData(config);
    const double mid = (maxdata + 1.0) / 2.0;
    for (const CWave& wave : config.waves) {
        if (wave.subdevice != subdevice || wave.channel != channel) {
            continue;
        }
        if (wave.ramp) {
            const unsigned long long step = (static_cast<unsigned long long>(maxdata) + 1) / 4096;
            return static_cast<lsampl_t>((index * step) %
                                         (static_cast<unsigned long long>(maxdata) + 1));
        }
        const double value =
            mid + wave.amplitude * mid * std::sin(2.0 * M_PI * wave.frequency * seconds);
        return static_cast<lsampl_t>(
            std::clamp(std::lround(value), 0L, static_cast<long>(maxdata)));
    }
    return static_cast<lsampl_t>(mid);
}

bool IsAnalogInput(unsigned subdevice) {
    return subdevice < kSubdevices && kTypes[subdevice] == COMEDI_SUBD_AI;
}

}  // namespace

struct comedi_t_struct {
    CDeviceConfig config;
    int readFd = -1;  // the number stays; each command's pipe is put under it
    unsigned readSubdevice = 0;
    unsigned long long dataReads = 0;
    std::atomic<bool> gone{false};
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    unsigned commandSubdevice = 0;
    std::thread pacer;

    // Hands the scans of the command to the pipe at its pace, in chunks that each reach the
    // reader alone, until the command ends or is cancelled.
    void Pace(int writeFd, std::vector<unsigned> chanlist, unsigned subdevice, double period,
              unsigned long long scans) {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        const bool vanishes =
            config.vanishAfter >= 0 && static_cast<unsigned long long>(config.vanishAfter) < scans;
        unsigned long long limit = scans;
        if (config.endAfter >= 0) {
            limit = std::min(limit, static_cast<unsigned long long>(config.endAfter));
        }
        if (vanishes) {
            limit = std::min(limit, static_cast<unsigned long long>(config.vanishAfter));
        }
        const std::size_t size = config.lsampl ? 4 : 2;
        const auto started = std::chrono::steady_clock::now();
        std::vector<unsigned char> pending;
        std::size_t sent = 0;
        unsigned long long made = 0;
        while (!stop) {
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            const auto due = std::min(limit, static_cast<unsigned long long>(elapsed / period) + 1);
            for (; made < due; ++made) {
                for (unsigned packed : chanlist) {
                    const lsampl_t value = Value(config, subdevice, CR_CHAN(packed), made,
                                                 static_cast<double>(made) * period);
                    unsigned char bytes[4];
                    if (size == 4) {
                        std::memcpy(bytes, &value, 4);
                    } else {
                        const auto narrow = static_cast<std::uint16_t>(value);
                        std::memcpy(bytes, &narrow, 2);
                    }
                    pending.insert(pending.end(), bytes, bytes + size);
                }
            }
            while (sent < pending.size() && !stop) {
                int queued = 0;
                if (::ioctl(writeFd, FIONREAD, &queued) == 0 && queued > 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                    continue;
                }
                const ssize_t wrote = ::write(writeFd, pending.data() + sent,
                                              std::min(config.chunk, pending.size() - sent));
                if (wrote < 0) {
                    stop = true;
                    break;
                }
                sent += static_cast<std::size_t>(wrote);
            }
            if (sent == pending.size()) {
                pending.clear();
                sent = 0;
                if (made >= limit) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!stop && vanishes) {
            gone = true;  // before the end of the data, so that the reader finds it gone
        }
        running = false;
        ::close(writeFd);
    }

    void Cancel() {
        stop = true;
        if (pacer.joinable()) {
            pacer.join();
        }
        running = false;
    }
};

extern "C" {

comedi_t* comedi_open(const char* fn) {
    CDeviceConfig config;
    if (fn == nullptr || !ReadConfig(fn, config)) {
        Failure(ENOENT);
        return nullptr;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        Failure(errno);
        return nullptr;
    }
    ::close(fds[1]);  // nothing to read until a command runs
    auto* device = new comedi_t_struct;
    device->config = config;
    device->readFd = fds[0];
    device->readSubdevice = config.readSubdevice;
    return device;
}

int comedi_close(comedi_t* it) {
    if (it == nullptr) {
        return Failure(EINVAL);
    }
    it->Cancel();
    ::close(it->readFd);
    delete it;
    return 0;
}

int comedi_loglevel(int loglevel) {
    return g_logLevel.exchange(loglevel);
}

int comedi_errno(void) {
    return t_error;
}

int comedi_fileno(comedi_t* it) {
    return it != nullptr ? it->readFd : Failure(EINVAL);
}

const char* comedi_get_driver_name(comedi_t*) {
    return "standin_comedi";
}

const char* comedi_get_board_name(comedi_t*) {
    return "standin";
}

int comedi_get_read_subdevice(comedi_t* it) {
    if (it->gone) {
        return Failure(ENODEV);
    }
    return static_cast<int>(it->readSubdevice);
}

int comedi_set_read_subdevice(comedi_t* it, unsigned int subdevice) {
    if (it->gone) {
        return Failure(ENODEV);
    }
    if (!IsAnalogInput(subdevice) || !it->config.commands) {
        return Failure(EINVAL);
    }
    if (it->running) {
        return Failure(EBUSY);
    }
    it->readSubdevice = subdevice;
    return 0;
}

int comedi_get_subdevice_type(comedi_t*, unsigned int subdevice) {
    return subdevice < kSubdevices ? kTypes[subdevice] : Failure(EINVAL);
}

int comedi_find_subdevice_by_type(comedi_t*, int type, unsigned int subd) {
    for (unsigned s = subd; s < kSubdevices; ++s) {
        if (kTypes[s] == type) {
            return static_cast<int>(s);
        }
    }
    return Failure(ENODEV);
}

int comedi_get_subdevice_flags(comedi_t* it, unsigned int subdevice) {
    if (it->gone) {
        return Failure(ENODEV);
    }
    if (subdevice >= kSubdevices) {
        return Failure(EINVAL);
    }
    if (!IsAnalogInput(subdevice)) {
        return SDF_WRITABLE | SDF_GROUND;
    }
    int flags = SDF_READABLE | SDF_GROUND;
    if (it->config.commands) {
        flags |= SDF_CMD | SDF_CMD_READ;
    }
    if (it->config.lsampl) {
        flags |= SDF_LSAMPL;
    }
    if (it->running && it->commandSubdevice == subdevice) {
        flags |= SDF_BUSY | SDF_BUSY_OWNER | SDF_RUNNING;
    }
    return flags;
}

int comedi_get_n_channels(comedi_t*, unsigned int subdevice) {
    return subdevice < kSubdevices ? static_cast<int>(kChannels) : Failure(EINVAL);
}

int comedi_get_n_ranges(comedi_t*, unsigned int subdevice, unsigned int chan) {
    if (subdevice >= kSubdevices || chan >= kChannels) {
        return Failure(EINVAL);
    }
    return static_cast<int>(kRanges);
}

comedi_range* comedi_get_range(comedi_t*, unsigned int subdevice, unsigned int chan,
                               unsigned int range) {
    if (subdevice >= kSubdevices || chan >= kChannels || range >= kRanges) {
        Failure(EINVAL);
        return nullptr;
    }
    return &g_ranges[range];
}

lsampl_t comedi_get_maxdata(comedi_t* it, unsigned int subdevice, unsigned int chan) {
    if (subdevice >= kSubdevices || chan >= kChannels) {
        Failure(EINVAL);
        return 0;
    }
    return MaxData(it->config);
}

int comedi_data_read(comedi_t* it, unsigned int subd, unsigned int chan, unsigned int range,
                     unsigned int, lsampl_t* data) {
    if (it->gone) {
        return Failure(ENODEV);
    }
    if (!IsAnalogInput(subd) || chan >= kChannels || range >= kRanges || data == nullptr) {
        return Failure(EINVAL);
    }
    const unsigned long long index = it->dataReads++;
    *data = Value(it->config, subd, chan, index, static_cast<double>(index) / 62500.0);
    return 1;
}

int comedi_get_cmd_generic_timed(comedi_t* it, unsigned int subdevice, comedi_cmd* cmd,
                                 unsigned chanlist_len, unsigned scan_period_ns) {
    if (it->gone) {
        return Failure(ENODEV);
    }
    if (!IsAnalogInput(subdevice) || !it->config.commands || cmd == nullptr) {
        return Failure(EIO);
    }
    std::memset(cmd, 0, sizeof *cmd);
    cmd->subdev = subdevice;
    cmd->start_src = TRIG_NOW;
    cmd->scan_begin_src = TRIG_TIMER;
    cmd->scan_begin_arg = scan_period_ns;
    cmd->convert_src = TRIG_NOW;
    cmd->scan_end_src = TRIG_COUNT;
    cmd->scan_end_arg = chanlist_len;
    cmd->stop_src = TRIG_COUNT;
    cmd->stop_arg = 2;
    cmd->chanlist_len = chanlist_len;
    return 0;
}

// As the driver's test: 0 when the command can run as it is, else the stage that changed it.
int comedi_command_test(comedi_t* it, comedi_cmd* cmd) {
    if (it->gone) {
        return Failure(ENODEV);
    }
    if (cmd == nullptr || !IsAnalogInput(cmd->subdev) || !it->config.commands) {
        return Failure(EIO);
    }
    if (cmd->start_src != TRIG_NOW || cmd->scan_begin_src != TRIG_TIMER ||
        (cmd->convert_src != TRIG_NOW && cmd->convert_src != TRIG_TIMER) ||
        cmd->scan_end_src != TRIG_COUNT ||
        (cmd->stop_src != TRIG_COUNT && cmd->stop_src != TRIG_NONE)) {
        cmd->start_src = TRIG_NOW;
        cmd->scan_begin_src = TRIG_TIMER;
        cmd->convert_src = TRIG_NOW;
        cmd->scan_end_src = TRIG_COUNT;
        cmd->stop_src = TRIG_COUNT;
        return 1;
    }
    int stage = 0;
    if (cmd->scan_end_arg != cmd->chanlist_len) {
        cmd->scan_end_arg = cmd->chanlist_len;
        stage = 3;
    }
    if (cmd->stop_src == TRIG_COUNT && cmd->stop_arg < 1) {
        cmd->stop_arg = 1;
        stage = 3;
    }
    if (stage != 0) {
        return stage;
    }
    // The driver's timer counts whole microseconds.
    const unsigned rounded = std::max(1u, (cmd->scan_begin_arg + 500) / 1000) * 1000;
    if (rounded != cmd->scan_begin_arg) {
        cmd->scan_begin_arg = rounded;
        return 4;
    }
    if (cmd->chanlist == nullptr || cmd->chanlist_len < 1) {
        return 5;
    }
    for (unsigned i = 0; i < cmd->chanlist_len; ++i) {
        if (CR_CHAN(cmd->chanlist[i]) >= kChannels || CR_RANGE(cmd->chanlist[i]) >= kRanges) {
            return 5;
        }
    }
    return 0;
}

int comedi_command(comedi_t* it, comedi_cmd* cmd) {
    if (it->gone) {
        return Failure(ENODEV);
    }
    if (it->running) {
        return Failure(EBUSY);
    }
    const int tested = comedi_command_test(it, cmd);
    if (tested != 0) {
        return tested < 0 ? -1 : Failure(EINVAL);
    }
    it->Cancel();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0 || ::dup3(fds[0], it->readFd, O_CLOEXEC) < 0) {
        return Failure(errno);
    }
    ::close(fds[0]);
    const unsigned long long scans = cmd->stop_src == TRIG_COUNT
                                         ? cmd->stop_arg
                                         : std::numeric_limits<unsigned long long>::max();
    it->stop = false;
    it->running = true;
    it->commandSubdevice = cmd->subdev;
    // The file's reads deliver its read subdevice, whichever subdevice the command is on.
    it->pacer = std::thread(&comedi_t_struct::Pace, it, fds[1],
                            std::vector<unsigned>(cmd->chanlist, cmd->chanlist + cmd->chanlist_len),
                            it->readSubdevice, cmd->scan_begin_arg * 1e-9, scans);
    return 0;
}

int comedi_cancel(comedi_t* it, unsigned int) {
    it->Cancel();
    return it->gone ? Failure(ENODEV) : 0;
}

}  // extern "C"
