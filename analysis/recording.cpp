/*
 * Turns text recordings into 16-bit readings, plays them in a loop and words the message a failed
 * recording gives. ParseRecordingText checks each token and produces the vector that the
 * CRecording constructor takes over. The constructor puts that vector behind a shared pointer, so
 * copies share it while each keeps its own position. Read and ScanBlock continue from that
 * position, wrapping to the first reading.
 */
#include "recording.h"

#include <algorithm>
#include <utility>

#include "base/string_table.h"

namespace zv {
namespace {

// White space as the C locale knows it.
bool IsSpace(char c) {
    // The six characters the C locale treats as white space, tested directly so the result does
    // not depend on the current locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

CRecordingException::CRecordingException(Problem problem, std::string fileName, long line,
                                         std::string reason)
    : m_problem(problem),
      m_strFileName(std::move(fileName)),
      m_nLine(line),
      m_strReason(std::move(reason)) {}

std::string CRecordingException::ErrorText() const {
    std::string why;
    // Each case gives one sentence that follows the file-name sentence; unreadable uses the
    // caller's reason with a full stop added.
    switch (m_problem) {
        case unreadable:
            why = m_strReason + ".";
            break;
        case noReading:
            why = LoadString(kIdsRecordingNoReading);
            break;
        case badReading:
            why = FormatString(kIdsRecordingBadReading, m_nLine);
            break;
        case badAudio:
            why = LoadString(kIdsRecordingBadAudio);
            break;
        case truncatedAudio:
            why = LoadString(kIdsRecordingCutShort);
            break;
        case dataBeyondFile:
            why = LoadString(kIdsRecordingDataBeyondFile);
            break;
        case tooLong:
            why = FormatString(kIdsRecordingTooLong, static_cast<long long>(kMaxRecordingReadings));
            break;
    }
    return FormatString(kIdsRecordingUnplayable, m_strFileName) + " " + why;
}

CRecording::CRecording(std::vector<std::uint16_t> readings, std::string fileName)
    : m_strFileName(std::move(fileName)) {
    // Without this, Read would loop forever, because with a size of 0 each pass copies nothing.
    if (readings.empty()) {
        throw CRecordingException(CRecordingException::noReading, m_strFileName);
    }
    auto shared = std::make_shared<const std::vector<std::uint16_t>>(std::move(readings));
    // The pointer stays valid while any copy holds the shared vector.
    m_pData = shared->data();
    m_nSize = shared->size();
    m_pReadings = std::move(shared);
}

void CRecording::Read(std::uint16_t* buffer, std::size_t count) {
    while (count > 0) {
        // Wrapping happens before copying, as in Next, so the position may equal the size between
        // calls.
        if (m_nPosition == m_nSize) {
            m_nPosition = 0;
        }
        // Size 5, position 3, count 4: copies readings 3 and 4, wraps, copies 0 and 1, and ends at
        // position 2.
        const std::size_t run = std::min(count, m_nSize - m_nPosition);
        std::copy_n(m_pData + m_nPosition, run, buffer);
        m_nPosition += run;
        buffer += run;
        count -= run;
    }
}

void CRecording::ScanBlock(CWordArray& readings, int count, int) {
    if (count < 0) {
        readings.clear();
        throw CInvalidArgException();
    }
    readings.resize(static_cast<std::size_t>(count));
    Read(readings.data(), readings.size());
}

std::vector<std::uint16_t> ParseRecordingText(std::string_view text, const std::string& fileName) {
    std::vector<std::uint16_t> readings;
    long line = 1;
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size) {
        const char c = text[i];
        if (IsSpace(c)) {
            // Only '\n' counts as a line break, so "\r\n" counts once.
            line += c == '\n' ? 1 : 0;
            ++i;
            continue;
        }
        // One token: digits only, its value saturating so a long token costs only its length.
        std::uint32_t value = 0;
        bool reading = true;
        for (; i < size && !IsSpace(text[i]); ++i) {
            const char d = text[i];
            if (d < '0' || d > '9') {
                reading = false;
                break;
            }
            // The cap keeps the value at most 655369, so it cannot overflow; "70000" reaches 65536
            // and is rejected.
            value =
                std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(d - '0'), 65536);
        }
        if (!reading || value > 65535) {
            throw CRecordingException(CRecordingException::badReading, fileName, line);
        }
        // The check comes before the push, so at most kMaxRecordingReadings readings are kept.
        if (readings.size() == kMaxRecordingReadings) {
            throw CRecordingException(CRecordingException::tooLong, fileName);
        }
        readings.push_back(static_cast<std::uint16_t>(value));
    }
    if (readings.empty()) {
        throw CRecordingException(CRecordingException::noReading, fileName);
    }
    return readings;
}

}  // namespace zv
