// A recording of readings held in memory and played in an endless loop, in place of a board.
// Every place that plays a recording (the engine's replay, a capture page, its trace, a board
// that plays one) plays it through this one class, whatever file it came from (text readings
// here; audio files are turned into readings by the acquisition layer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/framework_exceptions.h"
#include "sig_block_source.h"

namespace zv {

// A recording holding more readings is refused (about 17 minutes at 62500 per second).
constexpr std::size_t kMaxRecordingReadings = std::size_t{64} << 20;

// A recording that cannot be played: the file cannot be read, it holds no reading, a token is
// not a reading, or its audio cannot be decoded.
class CRecordingException : public CException {
public:
    enum Problem {
        unreadable,      // the file cannot be read; m_strReason says why
        noReading,       // nothing that could be played
        badReading,      // line m_nLine holds a token that is not a reading from 0 to 65535
        badAudio,        // audio that cannot be decoded
        truncatedAudio,  // audio that ends before its header says it does
        dataBeyondFile,  // a data chunk that claims more bytes than the whole file holds
        tooLong,         // more readings than a recording may hold
    };
    CRecordingException(Problem problem, std::string fileName, long line = 0,
                        std::string reason = {});
    std::string ErrorText() const override;

    Problem m_problem;
    std::string m_strFileName;
    long m_nLine;
    std::string m_strReason;
};

// Copies share the readings and each keeps its own place, so a capture page and its trace
// window play one loaded recording side by side. As a block source it scans the way a board
// does, so the engine takes a replayed acquisition exactly as one from the channel.
class CRecording : public CSigBlockSource {
public:
    // Throws CRecordingException(noReading) when readings is empty.
    CRecording(std::vector<std::uint16_t> readings, std::string fileName);

    // The next reading; after the last one the recording starts again from its first.
    std::uint16_t Next() {
        if (m_nPosition == m_nSize) {
            m_nPosition = 0;
        }
        return m_pData[m_nPosition++];
    }
    // Plays count readings into buffer, going on from the last one played and wrapping the
    // same way as Next.
    void Read(std::uint16_t* buffer, std::size_t count);
    // count readings played; a negative count is refused (CInvalidArgException, readings empty).
    void ScanBlock(CWordArray& readings, int count, int options) override;
    void Rewind() { m_nPosition = 0; }

    const std::vector<std::uint16_t>& GetReadings() const { return *m_pReadings; }
    const std::string& GetFileName() const { return m_strFileName; }

private:
    std::shared_ptr<const std::vector<std::uint16_t>> m_pReadings;
    const std::uint16_t* m_pData;
    std::size_t m_nSize;
    std::string m_strFileName;
    std::size_t m_nPosition = 0;
};

// The readings of a text recording: unsigned decimal numbers from 0 to 65535 separated by white
// space. Linear in the text's length. Throws CRecordingException naming fileName: badReading
// with the line of the first token that is not such a number, noReading when there is none.
std::vector<std::uint16_t> ParseRecordingText(std::string_view text, const std::string& fileName);

}  // namespace zv
