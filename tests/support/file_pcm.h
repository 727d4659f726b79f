// Capture devices made of files, for the sound-card path with no card and no kernel module:
// alsa-lib's file plugin plays a raw S16_LE file as the capture input of a null PCM. The
// library is pointed at a configuration file of the test's own, so the machine's ALSA setup
// plays no part.
#pragma once

#include <alsa/asoundlib.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace zv::testing {

class CFilePcms {
public:
    explicit CFilePcms(std::filesystem::path dir) : m_dir(std::move(dir)) {
        const char* old = std::getenv("ALSA_CONFIG_PATH");
        m_bHadOld = old != nullptr;
        if (m_bHadOld) {
            m_strOld = old;
        }
        Write();
    }
    ~CFilePcms() {
        if (m_bHadOld) {
            setenv("ALSA_CONFIG_PATH", m_strOld.c_str(), 1);
        } else {
            unsetenv("ALSA_CONFIG_PATH");
        }
        snd_config_update_free_global();
    }
    CFilePcms(const CFilePcms&) = delete;
    CFilePcms& operator=(const CFilePcms&) = delete;

    // Defines (or redefines) a device playing interleaved 16-bit frames. A device of several
    // channels offers exactly that many, as a card does.
    void Add(const std::string& name, const std::vector<std::int16_t>& samples, int channels = 1) {
        const std::filesystem::path file = m_dir / (name + ".s16");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(samples.data()),
                   static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
        m_devices[name] = {file.string(), channels};
        Write();
    }
    // Defines a device whose capture input is read from an existing path (a FIFO, say).
    void AddInput(const std::string& name, const std::string& path) {
        m_devices[name] = {path, 1};
        Write();
    }
    void Remove(const std::string& name) {
        m_devices.erase(name);
        Write();
    }

private:
    // alsa-lib reloads its configuration when the file list changes, so every version of the
    // configuration gets a file of its own.
    void Write() {
        const std::filesystem::path path =
            m_dir / ("asound-" + std::to_string(++m_nVersion) + ".conf");
        std::ofstream out(path, std::ios::binary);
        for (const auto& [name, device] : m_devices) {
            out << "pcm." << name << " {\n    type file\n    slave.pcm ";
            if (device.channels == 1) {
                out << "{ type null }\n";
            } else {
                // The null device takes any number of channels; one null per channel bound
                // together takes only theirs.
                out << "{\n        type multi\n";
                for (int c = 0; c < device.channels; ++c) {
                    out << "        slaves.c" << c << " { pcm { type null } channels 1 }\n"
                        << "        bindings." << c << " { slave c" << c << " channel 0 }\n";
                }
                out << "    }\n";
            }
            out << "    file \"/dev/null\"\n    infile \"" << device.file
                << "\"\n    format \"raw\"\n"
                << "    hint { show on description \"Test file " << name << "\" }\n}\n";
        }
        out.close();
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    }

    std::filesystem::path m_dir;
    struct CDevice {
        std::string file;
        int channels = 1;
    };
    std::map<std::string, CDevice> m_devices;
    int m_nVersion = 0;
    bool m_bHadOld = false;
    std::string m_strOld;
};

// A sine of the given amplitude (full scale 1) as 16-bit samples.
inline std::vector<std::int16_t> ToneSamples(double frequency, double rate, double amplitude,
                                             std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(
            32767.0 * amplitude *
            std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate)));
    }
    return samples;
}

// What a sound card at audioRate would have heard for these readings taken at readingRate: the
// inverse of the reading mapping, resampled with libsoxr, readings repeated to fill count
// readings.
inline std::vector<std::int16_t> ReadingsAsAudio(const std::vector<std::uint16_t>& readings,
                                                 std::size_t count, double readingRate,
                                                 double audioRate) {
    std::vector<float> input(count);
    for (std::size_t i = 0; i < count && !readings.empty(); ++i) {
        input[i] = (static_cast<float>(readings[i % readings.size()]) - 2048.0f) / 2048.0f;
    }
    std::vector<float> output(
        static_cast<std::size_t>(std::ceil(static_cast<double>(count) * audioRate / readingRate)));
    std::size_t made = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_oneshot(readingRate, audioRate, 1, input.data(), input.size(), nullptr, output.data(),
                 output.size(), &made, &io, &quality, nullptr);
    std::vector<std::int16_t> samples(made);
    for (std::size_t i = 0; i < made; ++i) {
        samples[i] = static_cast<std::int16_t>(
            std::lround(std::clamp(output[i] * 32768.0f, -32768.0f, 32767.0f)));
    }
    return samples;
}

}  // namespace zv::testing
