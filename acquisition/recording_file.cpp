#include "recording_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "audio_readings.h"
#include "base/bounded_file.h"

namespace zv {
namespace {

// libsndfile reads the file from memory: the file is opened and read only once, by the bounded
// reader.
struct CMemoryFile {
    const std::string& bytes;
    sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) {
    return static_cast<sf_count_t>(static_cast<CMemoryFile*>(user)->bytes.size());
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<CMemoryFile*>(user);
    const sf_count_t size = MemoryLength(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR) {
        target = file->position + offset;
    } else if (whence == SEEK_END) {
        target = size + offset;
    }
    if (target < 0 || target > size) {
        return -1;
    }
    file->position = target;
    return target;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<CMemoryFile*>(user);
    const sf_count_t left = MemoryLength(user) - file->position;
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    std::memcpy(out, file->bytes.data() + file->position, static_cast<std::size_t>(n));
    file->position += n;
    return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t MemoryTell(void* user) {
    return static_cast<CMemoryFile*>(user)->position;
}

constexpr int kMinAudioRate = 1000;
constexpr int kMaxAudioRate = 1'536'000;

std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// A RIFF file declares its length in its header: a file shorter than that was cut off (a copy
// that stopped, a recorder that lost power). libsndfile would quietly play what is left.
bool RiffCutShort(const std::string& bytes) {
    if (bytes.compare(0, 4, "RIFF") != 0) {
        return false;
    }
    const std::uint64_t declared = std::uint64_t{LittleEndian32(bytes, 4)} + 8;
    return declared > bytes.size();
}

std::vector<std::uint16_t> DecodeAudio(const std::string& bytes, const std::string& path,
                                       double rate) {
    if (RiffCutShort(bytes)) {
        throw CRecordingException(CRecordingException::truncatedAudio, path);
    }
    SF_VIRTUAL_IO io{&MemoryLength, &MemorySeek, &MemoryRead, &MemoryWrite, &MemoryTell};
    CMemoryFile memory{bytes};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (sound == nullptr) {
        throw CRecordingException(CRecordingException::badAudio, path);
    }
    struct Closer {
        SNDFILE* sound;
        ~Closer() { sf_close(sound); }
    } closer{sound};
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 1) {
        throw CRecordingException(
            info.frames < 1 ? CRecordingException::noReading : CRecordingException::badAudio, path);
    }

    // Rates outside what audio hardware uses are a broken header; refusing them also bounds the
    // resampling ratio, and so the readings one block of frames can make.
    if (info.samplerate < kMinAudioRate || info.samplerate > kMaxAudioRate) {
        throw CRecordingException(CRecordingException::badAudio, path);
    }
    if (static_cast<double>(info.frames) * rate / info.samplerate >
        static_cast<double>(kMaxRecordingReadings)) {
        throw CRecordingException(CRecordingException::tooLong, path);
    }

    CAudioReadings audio(info.samplerate, rate);
    const auto channels = static_cast<std::size_t>(info.channels);
    constexpr sf_count_t kFrames = 4096;
    std::vector<float> frames(static_cast<std::size_t>(kFrames) * channels);
    std::vector<float> mono(static_cast<std::size_t>(kFrames));
    std::vector<std::uint16_t> readings;
    sf_count_t total = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(sound, frames.data(), kFrames);
        if (got <= 0) {
            break;
        }
        total += got;
        // The sensor is on the first channel, as on a sound card's default channel.
        for (sf_count_t i = 0; i < got; ++i) {
            mono[static_cast<std::size_t>(i)] = frames[static_cast<std::size_t>(i) * channels];
        }
        audio.Push(mono.data(), static_cast<std::size_t>(got), readings);
        if (readings.size() > kMaxRecordingReadings) {
            throw CRecordingException(CRecordingException::tooLong, path);
        }
    }
    if (sf_error(sound) != SF_ERR_NO_ERROR || total < info.frames) {
        throw CRecordingException(CRecordingException::truncatedAudio, path);
    }
    audio.Flush(readings);
    if (readings.size() > kMaxRecordingReadings) {
        throw CRecordingException(CRecordingException::tooLong, path);
    }
    // A few frames at a high rate can resample to less than one reading.
    if (readings.empty()) {
        throw CRecordingException(CRecordingException::noReading, path);
    }
    return readings;
}

}  // namespace

bool LooksLikeAudio(const std::string& bytes) {
    if (bytes.size() >= 4 && bytes.compare(0, 4, "fLaC") == 0) {
        return true;
    }
    return bytes.size() >= 12 &&
           (bytes.compare(0, 4, "RIFF") == 0 || bytes.compare(0, 4, "RF64") == 0) &&
           bytes.compare(8, 4, "WAVE") == 0;
}

std::vector<std::uint16_t> RecordingReadings(const std::string& bytes, const std::string& fileName,
                                             double rate) {
    return LooksLikeAudio(bytes) ? DecodeAudio(bytes, fileName, rate)
                                 : ParseRecordingText(bytes, fileName);
}

CRecording LoadRecording(const std::string& path, double rate) {
    try {
        CFileReadResult file = ReadRegularFile(path, kMaxRecordingBytes);
        if (!file.Ok()) {
            std::string reason = file.Reason(kMaxRecordingBytes);
            throw CRecordingException(CRecordingException::unreadable, path, 0, reason);
        }
        return CRecording(RecordingReadings(file.m_strText, path, rate), path);
    } catch (const std::bad_alloc&) {
        throw CRecordingException(CRecordingException::unreadable, path, 0, std::strerror(ENOMEM));
    }
}

}  // namespace zv
