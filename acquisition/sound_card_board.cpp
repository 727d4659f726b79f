#include "sound_card_board.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/text_helpers.h"
#include "board_library.h"
#include "sim_board_config.h"

namespace zv {
namespace {

// The rate a proving reading is taken at before any scan has named one.
constexpr long kProvingRate = 62500;
// The fastest a card is asked to capture.
constexpr long kMaxScanRate = 1000000;
// The card's buffer and read size. Between scans the stream is stopped, so the buffer only has
// to bridge one read.
constexpr unsigned kBufferMicroseconds = 200000;
constexpr unsigned kPeriodMicroseconds = 20000;

// Sample formats in order of preference: readings carry 12 bits, so 16 are plenty; the others
// are for cards that offer nothing narrower.
constexpr snd_pcm_format_t kFormats[] = {SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_S32_LE,
                                         SND_PCM_FORMAT_S24_3LE, SND_PCM_FORMAT_FLOAT_LE};

// alsa-lib prints its own complaints to stderr by default; the board library reports through
// its return codes only.
void QuietHandler(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
    static const bool silenced = [] {
        snd_lib_error_set_handler(&QuietHandler);
        return true;
    }();
    (void)silenced;
}

struct CHwParams {
    snd_pcm_hw_params_t* p = nullptr;
    CHwParams() { snd_pcm_hw_params_malloc(&p); }
    ~CHwParams() { snd_pcm_hw_params_free(p); }
    CHwParams(const CHwParams&) = delete;
    CHwParams& operator=(const CHwParams&) = delete;
};

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A rate of the card that keeps the scan's rate: the rate itself, else the nearest within
// kRateTolerance of it; 0 when the card has none.
unsigned KeptRate(snd_pcm_t* pcm, snd_pcm_hw_params_t* hw, snd_pcm_hw_params_t* trial,
                  long targetRate) {
    if (snd_pcm_hw_params_test_rate(pcm, hw, static_cast<unsigned>(targetRate), 0) == 0) {
        return static_cast<unsigned>(targetRate);
    }
    const double slack = kRateTolerance * static_cast<double>(targetRate);
    unsigned low = static_cast<unsigned>(std::ceil(static_cast<double>(targetRate) - slack));
    unsigned high = static_cast<unsigned>(std::floor(static_cast<double>(targetRate) + slack));
    unsigned rate = static_cast<unsigned>(targetRate);
    int lowDir = 0;
    int highDir = 0;
    int dir = 0;
    snd_pcm_hw_params_copy(trial, hw);
    if (snd_pcm_hw_params_set_rate_minmax(pcm, trial, &low, &lowDir, &high, &highDir) < 0 ||
        snd_pcm_hw_params_set_rate_near(pcm, trial, &rate, &dir) < 0 ||
        !RateKept(rate, static_cast<double>(targetRate))) {
        return 0;
    }
    return rate;
}

}  // namespace

bool ParseSoundCardSection(const CBoardSection& section, CSoundCardConfig& config,
                           std::string& problem) {
    config = {};
    bool haveDevice = false;
    for (const CBoardSection::CEntry& entry : section.Keys()) {
        const std::string key = Lower(entry.m_strKey);
        if (key == "device") {
            if (entry.m_strValue.empty()) {
                problem = section.BadValue(entry, "an ALSA capture device name");
                return false;
            }
            config.m_strDevice = entry.m_strValue;
            haveDevice = true;
        } else if (key == "channel") {
            const auto value = ParseBoardInteger(entry.m_strValue);
            if (!value || *value < 0 || *value > 255) {
                problem = section.BadValue(entry, "a channel number 0 to 255");
                return false;
            }
            config.m_nChannel = static_cast<int>(*value);
        } else if (key == "rate") {
            const auto value = ParseBoardInteger(entry.m_strValue);
            if (!value || *value < 1000 || *value > kMaxScanRate) {
                problem = section.BadValue(entry, "a sample rate 1000 to 1000000");
                return false;
            }
            config.m_nRate = static_cast<long>(*value);
        } else {
            problem = section.UnknownKey(entry);
            return false;
        }
    }
    if (!haveDevice) {
        problem =
            section.Problem({"", "", section.m_nLine},
                            "[Board" + std::to_string(section.m_nBoard) +
                                "] of kind soundcard needs \"Device\", the ALSA capture device");
        return false;
    }
    return true;
}

CSoundCardBoard::CSoundCardBoard(CSoundCardConfig config) : m_config(std::move(config)) {
    SilenceAlsa();
}

CSoundCardBoard::~CSoundCardBoard() {
    Close();
}

int CSoundCardBoard::Fail(int code, const std::string& what, int alsaError) {
    m_strDetail = "(sound card " + Quoted(m_config.m_strDevice) + ": " + what;
    m_nErrno = alsaError < 0 ? -alsaError : 0;
    if (alsaError != 0) {
        m_strDetail += ": ";
        m_strDetail += snd_strerror(alsaError);
    }
    m_strDetail += ")";
    return code;
}

// A failure of the device itself. The device is closed when it went away, so that the next call
// opens it afresh and scans work again once it is back.
int CSoundCardBoard::FailDevice(int alsaError, const std::string& what) {
    switch (-alsaError) {
        case EPIPE:
            return Fail(kErrOverrun, what, alsaError);
        case EBUSY:
            return Fail(kErrDeviceBusy, what, alsaError);
        case ENOENT:
        case ENXIO:
            return Fail(m_bGone ? kErrDeviceGone : kErrNoDevice, what, alsaError);
        case ENODEV:
        case ESTRPIPE:
        case EBADFD:
        case EIO:
            Close();
            m_bGone = true;
            return Fail(kErrDeviceGone, what, alsaError);
        default:
            return Fail(m_bGone ? kErrDeviceGone : kErrDeviceFailed, what, alsaError);
    }
}

int CSoundCardBoard::Open() {
    return OpenDevice();
}

int CSoundCardBoard::OpenDevice() {
    if (m_pPcm != nullptr) {
        return kNoErrors;
    }
    snd_pcm_t* pcm = nullptr;
    // Non-blocking, so that no read or wait can outlast the scan's timeout.
    const int error =
        snd_pcm_open(&pcm, m_config.m_strDevice.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (error < 0) {
        // Whatever the system says, a device that cannot be found is missing, not broken.
        if (error == -ENODEV && !m_bGone) {
            return Fail(kErrNoDevice, "cannot open the capture device", error);
        }
        return FailDevice(error, "cannot open the capture device");
    }
    m_pPcm = pcm;
    m_bGone = false;
    m_nTargetRate = 0;
    m_nCardRate = 0;
    return kNoErrors;
}

void CSoundCardBoard::Close() {
    if (m_pPcm != nullptr) {
        snd_pcm_close(m_pPcm);
        m_pPcm = nullptr;
    }
    m_nTargetRate = 0;
    m_pReadings.reset();
}

int CSoundCardBoard::Configure(long targetRate) {
    if (m_nTargetRate == targetRate) {
        return kNoErrors;
    }
    snd_pcm_t* pcm = m_pPcm;
    snd_pcm_drop(pcm);
    snd_pcm_hw_free(pcm);
    m_nTargetRate = 0;

    CHwParams hw;
    CHwParams trial;
    if (hw.p == nullptr || trial.p == nullptr) {
        return Fail(kErrDeviceFailed, "out of memory");
    }
    int error = snd_pcm_hw_params_any(pcm, hw.p);
    if (error < 0) {
        return FailDevice(error, "cannot read what the device can do");
    }
    if ((error = snd_pcm_hw_params_set_access(pcm, hw.p, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0) {
        return FailDevice(error, "no interleaved capture");
    }

    snd_pcm_format_t format = SND_PCM_FORMAT_UNKNOWN;
    for (const snd_pcm_format_t candidate : kFormats) {
        if (snd_pcm_hw_params_test_format(pcm, hw.p, candidate) == 0) {
            format = candidate;
            break;
        }
    }
    if (format == SND_PCM_FORMAT_UNKNOWN ||
        (error = snd_pcm_hw_params_set_format(pcm, hw.p, format)) < 0) {
        return Fail(kErrDeviceFailed,
                    "offers none of the sample formats S16_LE, S32_LE, S24_3LE, FLOAT_LE", error);
    }

    // The fewest channels that include the configured one.
    unsigned channels = static_cast<unsigned>(m_config.m_nChannel) + 1;
    snd_pcm_hw_params_copy(trial.p, hw.p);
    if (snd_pcm_hw_params_set_channels_min(pcm, trial.p, &channels) < 0 ||
        snd_pcm_hw_params_set_channels_first(pcm, trial.p, &channels) < 0) {
        unsigned most = 0;
        snd_pcm_hw_params_get_channels_max(hw.p, &most);
        return Fail(kErrBadChannel, "has no channel " + std::to_string(m_config.m_nChannel) +
                                        " (it has " + std::to_string(most) + ")");
    }
    snd_pcm_hw_params_set_channels(pcm, hw.p, channels);

    // The card's own rate: the configured one when given, else the scan's rate when the card
    // keeps it (within kRateTolerance), else the slowest rate it can do above that, so no band
    // the scan's rate carries is lost.
    unsigned fastest = 0;
    int dir = 0;
    snd_pcm_hw_params_get_rate_max(hw.p, &fastest, &dir);
    const std::string fastestText = " (its fastest rate is " + std::to_string(fastest) + " Hz)";
    unsigned cardRate = 0;
    if (m_config.m_nRate > 0) {
        cardRate = static_cast<unsigned>(m_config.m_nRate);
        if (snd_pcm_hw_params_set_rate(pcm, hw.p, cardRate, 0) < 0) {
            return Fail(kErrBadRate, "cannot capture at " + std::to_string(cardRate) +
                                         " Hz, the rate its section names" + fastestText);
        }
    } else if (const unsigned kept = KeptRate(pcm, hw.p, trial.p, targetRate); kept > 0) {
        cardRate = kept;
        snd_pcm_hw_params_set_rate(pcm, hw.p, cardRate, 0);
    } else {
        snd_pcm_hw_params_copy(trial.p, hw.p);
        cardRate = static_cast<unsigned>(targetRate);
        dir = 0;
        if (snd_pcm_hw_params_set_rate_min(pcm, trial.p, &cardRate, &dir) < 0 ||
            snd_pcm_hw_params_set_rate_first(pcm, trial.p, &cardRate, &dir) < 0) {
            return Fail(kErrBadRate, "cannot capture at " + std::to_string(targetRate) +
                                         " Hz or faster" + fastestText);
        }
        snd_pcm_hw_params_set_rate(pcm, hw.p, cardRate, 0);
    }

    unsigned bufferTime = kBufferMicroseconds;
    unsigned periodTime = kPeriodMicroseconds;
    dir = 0;
    snd_pcm_hw_params_set_buffer_time_near(pcm, hw.p, &bufferTime, &dir);
    dir = 0;
    snd_pcm_hw_params_set_period_time_near(pcm, hw.p, &periodTime, &dir);
    if ((error = snd_pcm_hw_params(pcm, hw.p)) < 0) {
        return FailDevice(error, "cannot be set up for capture");
    }
    snd_pcm_uframes_t period = 0;
    dir = 0;
    snd_pcm_hw_params_get_period_size(hw.p, &period, &dir);

    m_nFormat = format;
    m_nFrameChannels = static_cast<int>(channels);
    m_nCardRate = static_cast<long>(cardRate);
    m_nChunkFrames = std::clamp<long>(static_cast<long>(period), 64, 8192);
    m_frames.resize(static_cast<std::size_t>(m_nChunkFrames) *
                    static_cast<std::size_t>(snd_pcm_format_physical_width(format) / 8) * channels);
    // A card that keeps the scan's rate gives its samples as they are, as every kind does.
    const double sourceRate =
        RateKept(cardRate, static_cast<double>(targetRate)) ? targetRate : cardRate;
    m_pReadings = std::make_unique<CAudioReadings>(sourceRate, static_cast<double>(targetRate));
    m_nTargetRate = targetRate;
    return kNoErrors;
}

void CSoundCardBoard::AppendChannel(const unsigned char* frames, long frameCount,
                                    std::vector<float>& out) const {
    const auto format = static_cast<snd_pcm_format_t>(m_nFormat);
    const int width = snd_pcm_format_physical_width(format) / 8;
    const std::size_t stride = static_cast<std::size_t>(width) * m_nFrameChannels;
    const unsigned char* sample = frames + static_cast<std::size_t>(width) * m_config.m_nChannel;
    for (long i = 0; i < frameCount; ++i, sample += stride) {
        float value = 0.0f;
        switch (format) {
            case SND_PCM_FORMAT_S16_LE: {
                const auto raw = static_cast<std::int16_t>(sample[0] | (sample[1] << 8));
                value = static_cast<float>(raw) / 32768.0f;
                break;
            }
            case SND_PCM_FORMAT_S32_LE: {
                const auto raw =
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(sample[0]) |
                                              (static_cast<std::uint32_t>(sample[1]) << 8) |
                                              (static_cast<std::uint32_t>(sample[2]) << 16) |
                                              (static_cast<std::uint32_t>(sample[3]) << 24));
                value = static_cast<float>(static_cast<double>(raw) / 2147483648.0);
                break;
            }
            case SND_PCM_FORMAT_S24_3LE: {
                std::uint32_t bits = static_cast<std::uint32_t>(sample[0]) |
                                     (static_cast<std::uint32_t>(sample[1]) << 8) |
                                     (static_cast<std::uint32_t>(sample[2]) << 16);
                if ((bits & 0x800000u) != 0) {
                    bits |= 0xFF000000u;
                }
                value = static_cast<float>(static_cast<std::int32_t>(bits)) / 8388608.0f;
                break;
            }
            default: {
                std::memcpy(&value, sample, sizeof value);
                break;
            }
        }
        out.push_back(value);
    }
}

// Reads from the started stream until count readings past the lead are converted, or the
// deadline passes.
int CSoundCardBoard::Capture(long count, std::vector<std::uint16_t>& out,
                             std::chrono::steady_clock::time_point deadline) {
    const std::size_t wanted = static_cast<std::size_t>(count) + LeadReadings();
    const double ratio = static_cast<double>(m_nCardRate) / static_cast<double>(m_nTargetRate);
    out.clear();
    m_pReadings->Reset();
    while (out.size() < wanted) {
        // Read no more than the readings still missing need, so that a stream not paced by a
        // clock is not consumed ahead of time.
        const long missing =
            static_cast<long>(std::ceil(static_cast<double>(wanted - out.size()) * ratio)) + 16;
        const long frames = std::min(missing, m_nChunkFrames);
        const snd_pcm_sframes_t got =
            snd_pcm_readi(m_pPcm, m_frames.data(), static_cast<snd_pcm_uframes_t>(frames));
        const auto now = std::chrono::steady_clock::now();
        if (got == -EAGAIN || got == 0) {
            if (now >= deadline) {
                return Fail(kErrScanTimeout, "delivered " + std::to_string(out.size()) + " of " +
                                                 std::to_string(wanted) + " readings in time");
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            const int waited = WaitForFrames(static_cast<int>(std::clamp<long long>(left, 1, 100)));
            if (waited < 0) {
                return FailDevice(waited, "stopped answering during the scan");
            }
            continue;
        }
        if (got < 0) {
            return FailDevice(static_cast<int>(got), "stopped capturing during the scan");
        }
        m_samples.clear();
        AppendChannel(m_frames.data(), got, m_samples);
        m_pReadings->Push(m_samples.data(), m_samples.size(), out);
        if (out.size() < wanted && now >= deadline) {
            return Fail(kErrScanTimeout, "delivered " + std::to_string(out.size()) + " of " +
                                             std::to_string(wanted) + " readings in time");
        }
    }
    return kNoErrors;
}

bool CSoundCardBoard::Resampled() const {
    return !RateKept(static_cast<double>(m_nCardRate), static_cast<double>(m_nTargetRate));
}

// Waits at most timeoutMs for the card to have frames. A poll of its own rather than
// snd_pcm_wait, which polls again after every wake-up that brings too few frames and so can
// outlast its timeout without end; here each wake-up goes back to the read and the deadline.
int CSoundCardBoard::WaitForFrames(int timeoutMs) {
    pollfd fds[8];
    const int count = snd_pcm_poll_descriptors(m_pPcm, fds, 8);
    if (count < 0) {
        return count;
    }
    const int ready = poll(fds, static_cast<nfds_t>(count), timeoutMs);
    if (ready < 0) {
        return errno == EINTR ? 0 : -errno;
    }
    if (ready == 0) {
        return 0;
    }
    unsigned short revents = 0;
    const int error =
        snd_pcm_poll_descriptors_revents(m_pPcm, fds, static_cast<unsigned>(count), &revents);
    if (error < 0) {
        return error;
    }
    if ((revents & (POLLERR | POLLNVAL)) != 0) {
        switch (snd_pcm_state(m_pPcm)) {
            case SND_PCM_STATE_XRUN:
                return -EPIPE;
            case SND_PCM_STATE_SUSPENDED:
                return -ESTRPIPE;
            case SND_PCM_STATE_DISCONNECTED:
                return -ENODEV;
            default:
                return -EIO;
        }
    }
    return 1;
}

std::size_t CSoundCardBoard::LeadReadings() const {
    return Resampled() ? kResampleLeadReadings : 0;
}

long CSoundCardBoard::DeviceRate() const {
    return m_nScanDeviceRate;
}

int CSoundCardBoard::AIn(int channel, int gain, std::uint16_t* value) {
    if (channel != 0) {
        return kErrBadChannel;
    }
    if (gain < 0 || gain > kMaxGainCode) {
        return kErrBadGain;
    }
    if (value == nullptr) {
        return kErrNullPointer;
    }
    long rate = m_nTargetRate > 0 ? m_nTargetRate : kProvingRate;
    std::uint16_t reading = 0;
    const int error = AInScan(0, 0, 1, &rate, gain, &reading, 0);
    if (error == kNoErrors) {
        *value = reading;
    }
    return error;
}

int CSoundCardBoard::AInScan(int lowChannel, int highChannel, long count, long* rate, int gain,
                             std::uint16_t* buffer, int options) {
    (void)options;  // no option changes how a sound card captures
    m_strDetail.clear();
    m_nErrno = 0;
    // The board has one analog input: the card channel its section names.
    if (const int error = CheckScanArguments({1, true, kMaxScanRate}, lowChannel, highChannel,
                                             count, rate, gain, buffer)) {
        return error;
    }
    const auto deadline = std::chrono::steady_clock::now() + ScanTimeout(count, *rate);
    if (const int error = OpenDevice()) {
        return error;
    }
    if (const int error = Configure(*rate)) {
        return error;
    }
    // An overrun leaves a gap in the readings, so the scan is taken afresh while its deadline
    // allows; only a card that keeps overrunning fails it.
    int overruns = 0;
    int error = kNoErrors;
    for (;;) {
        error = StartCapture();
        if (error == kNoErrors) {
            error = Capture(count, m_readings, deadline);
        }
        if (error != kErrOverrun) {
            break;
        }
        ++overruns;
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    // Stopped between scans, the stream cannot overrun while nobody reads it.
    if (m_pPcm != nullptr) {
        snd_pcm_drop(m_pPcm);
    }
    if (overruns > 0 && (error == kErrOverrun || error == kErrScanTimeout)) {
        return Fail(kErrOverrun, "lost samples " + std::to_string(overruns) +
                                     (overruns == 1 ? " time" : " times") +
                                     " and had no time left to take the scan afresh");
    }
    if (error != kNoErrors) {
        return error;
    }
    m_nScanDeviceRate = Resampled() ? m_nCardRate : 0;
    std::copy_n(m_readings.begin() + static_cast<std::ptrdiff_t>(LeadReadings()), count, buffer);
    return kNoErrors;
}

// Drops whatever waited in the card and starts afresh: the scan is of the input as it is now.
// Restarting, rather than reading the buffer empty, also ends for streams that no clock paces.
int CSoundCardBoard::StartCapture() {
    snd_pcm_drop(m_pPcm);
    int error = snd_pcm_prepare(m_pPcm);
    if (error == 0) {
        error = snd_pcm_start(m_pPcm);
    }
    return error < 0 ? FailDevice(error, "cannot start capturing") : kNoErrors;
}

std::unique_ptr<CBoardKind> CreateSoundCardBoard(const CBoardSection& section,
                                                 std::string& problem) {
    CSoundCardConfig config;
    if (!ParseSoundCardSection(section, config, problem)) {
        return nullptr;
    }
    return std::make_unique<CSoundCardBoard>(std::move(config));
}

std::string SoundCardDeviceFile(const std::string& device) {
    const std::string folder = "/dev/snd";
    const std::size_t colon = device.find(':');
    if (colon == std::string::npos) {
        return folder;
    }
    // The arguments after the colon: CARD and DEV by name or by place.
    std::string cardArg;
    std::string devArg = "0";
    std::size_t start = colon + 1;
    for (int place = 0; start <= device.size(); ++place) {
        const std::size_t comma = device.find(',', start);
        std::string arg = device.substr(start, comma - start);
        std::string* into = place == 0 ? &cardArg : place == 1 ? &devArg : nullptr;
        const std::size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            std::string key = arg.substr(0, equals);
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            into = key == "CARD" ? &cardArg : key == "DEV" ? &devArg : nullptr;
            arg = arg.substr(equals + 1);
        }
        if (into != nullptr) {
            *into = arg;
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (cardArg.size() >= 2 && cardArg.front() == '"' && cardArg.back() == '"') {
        cardArg = cardArg.substr(1, cardArg.size() - 2);
    }
    const auto dev = ParseBoardInteger(devArg);
    const int card = cardArg.empty() ? -1 : snd_card_get_index(cardArg.c_str());
    if (card < 0 || !dev || *dev < 0) {
        return folder;
    }
    return folder + "/pcmC" + std::to_string(card) + "D" + std::to_string(*dev) + "c";
}

namespace {

// The capture devices of every card the kernel has, as "hw:CARD=id,DEV=n": a card whose ALSA
// setup gives no hints is listed all the same.
void AddCardCaptureDevices(std::vector<CInputDevice>& devices) {
    snd_pcm_info_t* info = nullptr;
    if (snd_pcm_info_malloc(&info) < 0) {
        return;
    }
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        snd_ctl_t* ctl = nullptr;
        if (snd_ctl_open(&ctl, ("hw:" + std::to_string(card)).c_str(), SND_CTL_NONBLOCK) < 0) {
            continue;
        }
        std::string id = std::to_string(card);
        std::string cardName = id;
        snd_ctl_card_info_t* cardInfo = nullptr;
        if (snd_ctl_card_info_malloc(&cardInfo) == 0) {
            if (snd_ctl_card_info(ctl, cardInfo) == 0) {
                id = snd_ctl_card_info_get_id(cardInfo);
                cardName = snd_ctl_card_info_get_name(cardInfo);
            }
            snd_ctl_card_info_free(cardInfo);
        }
        int dev = -1;
        while (snd_ctl_pcm_next_device(ctl, &dev) == 0 && dev >= 0) {
            snd_pcm_info_set_device(info, static_cast<unsigned>(dev));
            snd_pcm_info_set_subdevice(info, 0);
            snd_pcm_info_set_stream(info, SND_PCM_STREAM_CAPTURE);
            if (snd_ctl_pcm_info(ctl, info) < 0) {
                continue;
            }
            CInputDevice device;
            device.m_strDevice = "hw:CARD=" + id + ",DEV=" + std::to_string(dev);
            device.m_strDescription = cardName + ", " + snd_pcm_info_get_name(info);
            const bool listed = std::any_of(devices.begin(), devices.end(), [&](const auto& d) {
                return d.m_strDevice == device.m_strDevice;
            });
            if (!listed) {
                devices.push_back(std::move(device));
            }
        }
        snd_ctl_close(ctl);
    }
    snd_pcm_info_free(info);
}

}  // namespace

std::vector<CInputDevice> ListSoundCardInputs() {
    SilenceAlsa();
    // The system's default capture device comes first: it is where a new board starts.
    std::vector<CInputDevice> devices{{"default", "The system's default capture device"}};
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) == 0 && hints != nullptr) {
        for (void** hint = hints; *hint != nullptr; ++hint) {
            char* name = snd_device_name_get_hint(*hint, "NAME");
            char* description = snd_device_name_get_hint(*hint, "DESC");
            char* direction = snd_device_name_get_hint(*hint, "IOID");
            // No direction means both. "null" discards everything: nothing to test a tank with.
            if (name != nullptr && std::strcmp(name, "null") != 0 &&
                (direction == nullptr || std::strcmp(direction, "Input") == 0)) {
                CInputDevice device;
                device.m_strDevice = name;
                if (description != nullptr) {
                    device.m_strDescription = description;
                    // Descriptions come in lines; one line reads better in a list.
                    std::replace(device.m_strDescription.begin(), device.m_strDescription.end(),
                                 '\n', ' ');
                }
                if (device.m_strDevice == "default") {
                    if (!device.m_strDescription.empty()) {
                        devices.front().m_strDescription = device.m_strDescription;
                    }
                } else {
                    devices.push_back(std::move(device));
                }
            }
            std::free(name);
            std::free(description);
            std::free(direction);
        }
        snd_device_name_free_hint(hints);
    }
    AddCardCaptureDevices(devices);
    return devices;
}

}  // namespace zv
