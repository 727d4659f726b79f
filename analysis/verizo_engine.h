// The measuring core: one acquisition of blocks of readings becomes a pair of band values,
// and series of such samples are judged.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "sample.h"
#include "verdict_codes.h"
#include "sig_fft.h"
#include "sig_block_source.h"

namespace zv {

class CRecording;

constexpr int kScanOptions = 8;

class CVerizoTest {
public:
    void SetShape(int blocks, int length);
    void SetConversion(int readingZero, int readingSpan, double valueOffset, double valueSpan);
    void SetBands(int first12k, int width12k, int first25k, int width25k);
    void SetDcTest(double threshold, double value);
    void SetThresholds(double low, double high, double var, int max);
    void SetLeak(double leak);
    // An empty path stops writing that file. A path is opened for appending once first, so
    // the file exists; when that fails a CFileException is thrown and the path is kept.
    void SetRawPath(const std::string& path);
    void SetSpectrumPath(const std::string& path);

    // Scans blocks x length readings from the source, appends them to the raw file and
    // analyses them. Source failures propagate; out is then unchanged.
    void Acquire(CSigBlockSource& channel, int sample, double out[2]);
    // Scans blocks x length readings from the recording (wrapping at its end, as every player
    // of a recording does) and analyses them. A replayed acquisition is not written to the raw
    // file: the recording holds its readings already.
    void Replay(CRecording& recording, int sample, double out[2]);
    // out[0] = 12.5 kHz value, out[1] = 25 kHz value. Throws CInvalidArgException when an index
    // leaves its array; out is then unchanged.
    void Analyze(const CWordArray& readings, int sample, double out[2]);
    void WriteRaw(const CWordArray& readings);
    // The first failure to open, write or close a capture file since the last call, and forgets
    // it; empty when there was none. The acquisition was analysed as usual; its lines are lost.
    std::string TakeCaptureFileError();

    // The reference status; kStatusNone for an empty series, NOISEY when a value is no number.
    int EvaluateReference(const CSampleList& reference) const;
    // The test result; kResultNone when either series is empty. A value that is no number
    // counts towards a leak.
    int EvaluateTest(const CSampleList& test, const CSampleList& reference) const;
    std::string GetBandStatus(const double values[2], int band) const;
    std::string GetTestBandStatus(const double values[2], int band,
                                  const CSampleList& reference) const;
    // GetTestBandStatus with the reference's level (ReferenceLevel) taken already, so that a
    // whole series is labelled without sorting the reference again for every value; none for an
    // empty reference.
    std::string GetTestBandStatusAt(const double values[2], int band,
                                    std::optional<double> referenceLevel) const;

    int GetBlocks() const { return m_nBlocks; }
    int GetLength() const { return m_nLength; }
    // The readings of one acquisition of the given shape (blocks x length), in one scan: what
    // Acquire takes, for a caller that scans on another thread than it analyses on.
    static CWordArray ScanReadings(CSigBlockSource& source, int blocks, int length);
    const std::string& GetRawPath() const { return m_strRawPath; }
    const std::string& GetSpectrumPath() const { return m_strSpectrumPath; }

private:
    // blocks x length readings from the source.
    CWordArray Scan(CSigBlockSource& source) const;
    void WriteCoefficients(std::FILE* file, int sample, int block, const std::vector<double>& re,
                           const std::vector<double>& im) const;
    void WriteBandValues(std::FILE* file, int sample, const std::vector<double>& e12,
                         const std::vector<double>& e25) const;
    // A reading converted to a signal value: (reading - zero) x value span / reading span + offset.
    double Convert(int reading) const;
    void PlanTransform();
    void AnalyzeInto(const CWordArray& readings, int sample, double out[2], std::FILE* spectrum);
    // Closes a capture file after writing, keeping the first failure (of the writes or the close).
    void CloseCaptureFile(std::FILE* file, const std::string& path);
    void NoteCaptureFileError(int error, const std::string& path);

    std::string m_strRawPath;
    std::string m_strSpectrumPath;
    std::string m_strCaptureFileError;
    int m_nLength = 1024;
    int m_nBlocks = 10;
    int m_nReadingZero = 2048;
    int m_nReadingSpan = 1;
    double m_dValueOffset = 0.0;
    double m_dValueSpan = 1.0;
    int m_nFirst12k = 192;
    int m_nWidth12k = 40;
    int m_nFirst25k = 384;
    int m_nWidth25k = 40;
    double m_dDcThreshold = 10200.0;
    double m_dDcValue = 15000.0;
    double m_dLow = 5.0;
    double m_dHigh = 400.0;
    double m_dVar = 3.0;
    int m_nMax = 5;
    double m_dLeak = 1.5;
    // The transform planned for bin 0 and the bands, with the length and bands it was planned for.
    CSigFftPlan m_plan;
    std::array<int, 5> m_planKey = {};
    static constexpr int kConvertedReadings = 4096;
    std::vector<double> m_converted;  // Convert(r) for every 12-bit reading; empty = stale
    // Working arrays, kept between acquisitions so a tick allocates nothing.
    std::vector<double> m_values, m_re, m_im, m_e12, m_e25;
};

// The level a band's test values are judged against (band 0: 12.5 kHz, 1: 25 kHz): the second
// lowest reference value with three or more reference samples, else the lowest; NaN without any.
double ReferenceLevel(const CSampleList& reference, int band);
// Whether a test value counts towards a leak: above leak times the level, or no number.
bool IsLeakValue(double value, double level, double leak);

// Ascending sort that tolerates NaN (a hand-edited "nan" value must not break the ordering).
void SortAscending(std::vector<double>& values);

}  // namespace zv
