// Loading a recording handed to the program: text readings, or audio (WAV, FLAC) turned into
// readings exactly as the sound card turns its input into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/recording.h"

namespace zv {

// Files above this size are refused before anything is read.
constexpr std::size_t kMaxRecordingBytes = std::size_t{256} << 20;

// Reads the whole file once (regular files only, without blocking, at most kMaxRecordingBytes)
// and returns its readings. Audio is recognised by its content, whatever the file's name: its
// first channel is converted from the file's rate to rate readings per second by CAudioReadings.
// Anything else is read as text readings. Throws CRecordingException naming the file.
CRecording LoadRecording(const std::string& path, double rate);
// As above; audio says whether the file was audio, whose readings depend on rate, or text
// readings, which are the same at every rate.
CRecording LoadRecording(const std::string& path, double rate, bool& audio);

// The readings of a recording's bytes, as LoadRecording turns them into readings once it has
// read the file. Throws CRecordingException naming fileName.
std::vector<std::uint16_t> RecordingReadings(const std::string& bytes, const std::string& fileName,
                                             double rate);

// True when the bytes begin like a WAV or FLAC file.
bool LooksLikeAudio(const std::string& bytes);

}  // namespace zv
