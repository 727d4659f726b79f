// The one conversion from audio to readings, shared by the sound card and by audio-file
// recordings, so that the same sound gives the same readings whichever way it arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zv {

// Readings dropped at the start of each resampled capture: the resampler's filter fills from
// silence there, so the first of them would be quieter than the input.
constexpr std::size_t kResampleLeadReadings = 128;

// Turns mono float audio (full scale -1..1) at a source rate into readings at the configured
// rate, resampled with libsoxr (high quality), mapped so full scale spans the full reading range
// the default engine settings expect (0..4095 around 2048). Equal rates pass the audio through
// unfiltered, so a recording made at the configured rate keeps its readings exactly.
class CAudioReadings {
public:
    // Throws CInvalidArgException when a rate is not a positive finite number.
    CAudioReadings(double sourceRate, double targetRate);
    ~CAudioReadings();
    CAudioReadings(const CAudioReadings&) = delete;
    CAudioReadings& operator=(const CAudioReadings&) = delete;

    // Appends the readings of these samples to out; the resampler may hold some back.
    void Push(const float* samples, std::size_t count, std::vector<std::uint16_t>& out);
    // End of input: appends the resampler's tail. Push may follow, as after Reset.
    void Flush(std::vector<std::uint16_t>& out);
    // Forgets history (stale audio dropped).
    void Reset();

    // -1 gives 0, 0 gives 2048, +1 and above give 4095; NaN gives 2048 (no signal).
    static std::uint16_t ToReading(float sample);

    double GetSourceRate() const { return m_dSourceRate; }
    double GetTargetRate() const { return m_dTargetRate; }

private:
    struct CResampler;
    void Drain(const float* samples, std::size_t count, std::vector<std::uint16_t>& out);

    double m_dSourceRate;
    double m_dTargetRate;
    std::unique_ptr<CResampler> m_pResampler;  // none when the rates are equal
    std::vector<float> m_buffer;
};

}  // namespace zv
