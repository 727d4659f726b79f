// The sound-card board: one channel of an ALSA capture device, captured at a rate the card can
// do and converted to readings at the scan's rate by CAudioReadings.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio_readings.h"
#include "board_kind.h"

struct _snd_pcm;

namespace zv {

// The keys of a [BoardN] section with Kind=soundcard.
struct CSoundCardConfig {
    std::string m_strDevice;  // ALSA PCM name (Device)
    int m_nChannel = 0;       // the card's channel that carries the sensor (Channel)
    long m_nRate = 0;         // the card's capture rate (Rate); 0: chosen from the scan's rate
};

// Reads the keys of a sound-card section. A fault sets problem, naming the file and line.
bool ParseSoundCardSection(const CBoardSection& section, CSoundCardConfig& config,
                           std::string& problem);

class CSoundCardBoard : public CBoardKind {
public:
    explicit CSoundCardBoard(CSoundCardConfig config);
    ~CSoundCardBoard() override;
    CSoundCardBoard(const CSoundCardBoard&) = delete;
    CSoundCardBoard& operator=(const CSoundCardBoard&) = delete;

    // Opens the device and keeps it open until Close, so another program cannot take it while
    // a page uses the board.
    int Open() override;
    // A reading of a short capture at the rate of the last scan (or the default rate).
    int AIn(int channel, int gain, std::uint16_t* value) override;
    // Captures fresh audio (what waited in the card's buffer is dropped) and converts it.
    int AInScan(int lowChannel, int highChannel, long count, long* rate, int gain,
                std::uint16_t* buffer, int options) override;
    void Close() override;
    std::string FailureDetail() const override { return m_strDetail; }
    int FailureErrno() const override { return m_nErrno; }
    long DeviceRate() const override;

    // The rate the card captures at; 0 before the first capture.
    long GetCardRate() const { return m_nCardRate; }

private:
    int OpenDevice();
    int Configure(long targetRate);
    int StartCapture();
    int WaitForFrames(int timeoutMs);
    int Capture(long count, std::vector<std::uint16_t>& out,
                std::chrono::steady_clock::time_point deadline);
    bool Resampled() const;
    std::size_t LeadReadings() const;
    void AppendChannel(const unsigned char* frames, long frameCount, std::vector<float>& out) const;
    int Fail(int code, const std::string& what, int alsaError = 0);
    int FailDevice(int alsaError, const std::string& what);

    CSoundCardConfig m_config;
    _snd_pcm* m_pPcm = nullptr;
    bool m_bGone = false;        // the device went away; reopening it is tried at each call
    long m_nTargetRate = 0;      // the readings' rate the device is configured for
    long m_nCardRate = 0;        // the card's rate for it
    long m_nScanDeviceRate = 0;  // DeviceRate() of the last successful scan
    int m_nFormat = -1;          // snd_pcm_format_t of a frame's samples
    int m_nFrameChannels = 0;    // channels per frame
    long m_nChunkFrames = 0;     // frames read at a time
    std::unique_ptr<CAudioReadings> m_pReadings;
    std::vector<unsigned char> m_frames;
    std::vector<float> m_samples;
    std::vector<std::uint16_t> m_readings;
    std::string m_strDetail;
    int m_nErrno = 0;  // the system's error behind m_strDetail
};

std::unique_ptr<CBoardKind> CreateSoundCardBoard(const CBoardSection& section,
                                                 std::string& problem);
// The ALSA PCMs on this machine that can capture, each name with its description: "default"
// (the system's capture device) first, then the named PCMs and every card's capture devices;
// never "null", which captures nothing.
std::vector<CInputDevice> ListSoundCardInputs();
// The capture file of the card an ALSA name reaches ("hw:CARD=USB,DEV=0", "plughw:1,0"), found
// by the card's id or number; the folder of the sound devices when the name tells no card.
std::string SoundCardDeviceFile(const std::string& device);

}  // namespace zv
