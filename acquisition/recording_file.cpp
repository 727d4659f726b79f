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

std::uint64_t LittleEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// The length a writer that cannot seek back leaves in a RIFF header, for the whole file and for
// its data chunk alike.
constexpr std::uint64_t kStreamingLength = 0xFFFFFFFF;

// A RIFF or RF64 file declares its own length and its data chunk's. libsndfile trusts neither: it
// quietly plays whatever is there. A file shorter than it declares was cut off (a copy that
// stopped, a recorder that lost power); a data chunk beyond a file that is whole is a broken
// header. RF64 keeps both lengths in its ds64 chunk, which comes first.
void CheckRiffLengths(const std::string& bytes, const std::string& path) {
    const bool rf64 = bytes.compare(0, 4, "RF64") == 0;
    if (!rf64 && bytes.compare(0, 4, "RIFF") != 0) {
        return;
    }
    const std::uint64_t size = bytes.size();  // at least 12: it looks like audio
    std::uint64_t riff = LittleEndian(bytes, 4, 4);
    std::uint64_t data64 = 0;
    std::size_t at = 12;
    if (rf64) {
        if (size < at + 8 + 16 || bytes.compare(at, 4, "ds64") != 0) {
            return;  // nothing to check the lengths against: libsndfile judges it
        }
        riff = LittleEndian(bytes, at + 8, 8);
        data64 = LittleEndian(bytes, at + 16, 8);
    }
    const bool streamed = !rf64 && riff == kStreamingLength;
    if (!streamed && riff > size - 8) {
        throw CRecordingException(CRecordingException::truncatedAudio, path);
    }
    while (size - at >= 8) {
        const std::uint64_t length = LittleEndian(bytes, at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            std::uint64_t declared = length;
            if (rf64 && length == kStreamingLength) {
                declared = data64;
            } else if (streamed && length == kStreamingLength) {
                return;  // the audio is whatever the file holds
            }
            if (declared > size - (at + 8)) {
                throw CRecordingException(CRecordingException::dataBeyondFile, path);
            }
            return;
        }
        // Chunks are padded to an even length.
        at += 8 + length + (length & 1);
        if (at >= size) {
            return;
        }
    }
}

// A FLAC stream whose STREAMINFO gives no total sample count, as an encoder that cannot seek back
// leaves it: its length is known only by decoding it.
bool FlacLengthOpen(const std::string& bytes) {
    constexpr std::size_t kTotalAt = 8 + 13;  // the low 4 bits of this byte and the next 4 bytes
    if (bytes.size() < kTotalAt + 5 || bytes.compare(0, 4, "fLaC") != 0 ||
        (static_cast<unsigned char>(bytes[4]) & 0x7f) != 0) {
        return false;
    }
    std::uint64_t total = static_cast<unsigned char>(bytes[kTotalAt]) & 0x0f;
    for (std::size_t i = 1; i < 5; ++i) {
        total = total << 8 | static_cast<unsigned char>(bytes[kTotalAt + i]);
    }
    return total == 0;
}

std::vector<std::uint16_t> DecodeAudio(const std::string& bytes, const std::string& path,
                                       double rate) {
    CheckRiffLengths(bytes, path);
    const bool lengthOpen = FlacLengthOpen(bytes);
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
    if (info.channels < 1 || info.samplerate < 1) {
        throw CRecordingException(CRecordingException::badAudio, path);
    }
    if (!lengthOpen && info.frames < 1) {
        throw CRecordingException(CRecordingException::noReading, path);
    }

    // Rates outside what audio hardware uses are a broken header; refusing them also bounds the
    // resampling ratio, and so the readings one block of frames can make.
    if (info.samplerate < kMinAudioRate || info.samplerate > kMaxAudioRate) {
        throw CRecordingException(CRecordingException::badAudio, path);
    }
    // An open length is bounded while decoding, by the readings made so far.
    if (!lengthOpen && static_cast<double>(info.frames) * rate / info.samplerate >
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
    if (sf_error(sound) != SF_ERR_NO_ERROR || (!lengthOpen && total < info.frames)) {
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
    bool audio = false;
    return LoadRecording(path, rate, audio);
}

CRecording LoadRecording(const std::string& path, double rate, bool& audio) {
    try {
        CFileReadResult file = ReadRegularFile(path, kMaxRecordingBytes);
        if (!file.Ok()) {
            std::string reason = file.Reason(kMaxRecordingBytes);
            throw CRecordingException(CRecordingException::unreadable, path, 0, reason);
        }
        audio = LooksLikeAudio(file.m_strText);
        return CRecording(RecordingReadings(file.m_strText, path, rate), path);
    } catch (const std::bad_alloc&) {
        throw CRecordingException(CRecordingException::unreadable, path, 0, std::strerror(ENOMEM));
    }
}

}  // namespace zv
