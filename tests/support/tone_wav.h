// A recording made for a test: a 16-bit mono WAV holding a tone.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace zv::testing {

// Writes frames of a tone of the given pitch at 48000 per second, half the full scale; false
// when the file could not be written whole.
inline bool WriteToneWav(const std::string& path, double hertz, int frames) {
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 48000;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::vector<float> samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hertz * i / 48000.0)));
    }
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    if (sound == nullptr) {
        return false;
    }
    const bool whole = sf_writef_float(sound, samples.data(), frames) == frames;
    return sf_close(sound) == 0 && whole;
}

}  // namespace zv::testing
