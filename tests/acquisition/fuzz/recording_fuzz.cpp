// Feeds arbitrary bytes to the recording reader: text readings, and WAV or FLAC audio decoded
// and converted to readings. Every input must give readings or a recording error, nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "acquisition/recording_file.h"
#include "analysis/recording.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::vector<std::uint16_t> readings =
            zv::RecordingReadings(bytes, "fuzz.raw", 62500.0);
        Check(!readings.empty());
        Check(readings.size() <= zv::kMaxRecordingReadings);
        if (!zv::LooksLikeAudio(bytes)) {
            // Text readings are digits only: never more readings than bytes.
            Check(readings.size() <= size);
        } else {
            for (std::uint16_t reading : readings) {
                Check(reading <= 4095);
            }
        }
    } catch (const zv::CRecordingException& e) {
        Check(!e.ErrorText().empty());
    }
    return 0;
}
