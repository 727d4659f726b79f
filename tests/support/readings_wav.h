// Readings as a field recorder would keep them: a 16-bit mono WAV, each reading r the sample
// (r - 2048) / 2048 of full scale, which the tester reads back as r at the file's own rate.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace zv::testing {

// The readings of a text recording, in order.
inline std::vector<std::uint16_t> ReadTextReadings(const std::string& path) {
    std::vector<std::uint16_t> readings;
    std::ifstream in(path);
    for (unsigned reading = 0; in >> reading;) {
        readings.push_back(static_cast<std::uint16_t>(reading));
    }
    return readings;
}

// False when the file could not be written whole.
inline bool WriteReadingsWav(const std::string& path, const std::vector<std::uint16_t>& readings,
                             int rate) {
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::vector<short> samples;
    samples.reserve(readings.size());
    for (const std::uint16_t reading : readings) {
        samples.push_back(static_cast<short>((reading - 2048) * 16));
    }
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    if (sound == nullptr) {
        return false;
    }
    const auto frames = static_cast<sf_count_t>(samples.size());
    const bool whole = sf_writef_short(sound, samples.data(), frames) == frames;
    return sf_close(sound) == 0 && whole;
}

}  // namespace zv::testing
