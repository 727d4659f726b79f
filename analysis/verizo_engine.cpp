/*
 * Turns blocks of raw 12-bit readings into one value per band and judges series of such values. A
 * CVerizoTest is set up through its setters; Analyze converts each block through a cached table of
 * all 12-bit readings, transforms it with a plan that computes only bin 0 and the band bins, and
 * returns, per band, the sum of the two middle block energies. Acquire also appends the raw
 * readings to a capture file, and Analyze can append coefficients and energies to a spectrum file,
 * keeping the first file error for TakeCaptureFileError. The Evaluate and status methods compare
 * values with limits and a leak-scaled reference level.
 */
#include "verizo_engine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "base/output_file.h"
#include "base/string_table.h"
#include "recording.h"
#include "sig_fft.h"

namespace zv {
namespace {

// Throws unless [first, first + width) lies inside an array of length n.
void CheckRange(std::int64_t first, std::int64_t width, std::int64_t n) {
    // A width of zero or less passes with any first, so an empty band needs no valid start; 64-bit
    // sums keep first + width from overflowing.
    if (width > 0 && (first < 0 || first + width > n)) {
        throw CInvalidArgException();
    }
}

// Sum of squared magnitudes over bins first .. first + width - 1; e.g. first 3, width 2 adds bins
// 3 and 4.
double BandEnergy(const std::vector<double>& re, const std::vector<double>& im, int first,
                  int width) {
    CheckRange(first, width, static_cast<std::int64_t>(re.size()));
    double energy = 0.0;
    for (int i = first; i < first + width; ++i) {
        energy += re[i] * re[i] + im[i] * im[i];
    }
    return energy;
}

constexpr unsigned kTwelveBits = 0xFFFu;

// Every reading through the table of 12-bit readings, a reading beyond it through its low bits;
// true when there was such a reading, for the caller to convert it.
__attribute__((target_clones("avx512f", "avx2", "default"))) bool LookUpReadings(
    const std::uint16_t* __restrict readings, const double* __restrict table,
    double* __restrict values, int n) {
    // Any reading above 12 bits leaves high bits in beyond; the loop has no branch, so it can
    // vectorize, and masking keeps the index below 4096, e.g. 0x1005 reads entry 5 until the
    // caller replaces it.
    unsigned beyond = 0;
    for (int i = 0; i < n; ++i) {
        values[i] = table[readings[i] & kTwelveBits];
        beyond |= readings[i] >> 12;
    }
    return beyond != 0;
}

// Bounds-checked access, so a median index of -1 (fewer than two blocks) throws rather than
// reading outside the vector.
double& At(std::vector<double>& values, std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(values.size())) {
        throw CInvalidArgException();
    }
    return values[static_cast<std::size_t>(index)];
}

// OpenForAppend throws CFileException on failure, so the path setters reject an unusable path
// before storing it.
void TouchForAppend(const std::string& path) {
    std::fclose(OpenForAppend(path));
}

// The capture file opened for appending, or null with the failure naming it in error.
std::FILE* OpenCaptureFile(const std::string& path, std::string& error) {
    try {
        return OpenForAppend(path);
    } catch (const CFileException& e) {
        // Only the first failure is kept; later ones leave the earlier text.
        if (error.empty()) {
            error = e.ErrorText();
        }
    }
    return nullptr;
}

// Band 0 selects the 12.5 kHz values, any other number the 25 kHz ones; sorted with NaN last.
std::vector<double> BandValues(const CSampleList& samples, int band) {
    std::vector<double> values;
    values.reserve(samples.size());
    for (const CSample& s : samples) {
        values.push_back(band == 0 ? s.m_dBand12k : s.m_dBand25k);
    }
    SortAscending(values);
    return values;
}

}  // namespace

double ReferenceLevel(const CSampleList& reference, int band) {
    // The NaN level makes IsLeakValue report every value as a leak.
    if (reference.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // The second lowest value with three or more reference samples, else the lowest.
    const std::size_t index = reference.size() >= 3 ? 1 : 0;
    // e.g. values 5, 2, 9 sort to 2, 5, 9 and give 5; two values 2 and 9 give 2.
    return BandValues(reference, band)[index];
}

// A leak is a value above leak times the level; e.g. leak 1.5, level 10: 15 passes, 15.1 is a
// leak.
bool IsLeakValue(double value, double level, double leak) {
    // Also when the value or the limit is no number, so that meaningless values never pass.
    return !(value <= leak * level);
}

void SortAscending(std::vector<double>& values) {
    // NaN orders after every number and equal to another NaN; plain < on NaN would break the
    // strict weak ordering std::sort requires.
    std::sort(values.begin(), values.end(),
              [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
}

void CVerizoTest::SetShape(int blocks, int length) {
    m_nBlocks = blocks;
    m_nLength = length;
}

void CVerizoTest::SetConversion(int readingZero, int readingSpan, double valueOffset,
                                double valueSpan) {
    m_nReadingZero = readingZero;
    m_nReadingSpan = readingSpan;
    m_dValueOffset = valueOffset;
    m_dValueSpan = valueSpan;
    // Clearing the cached table makes the next analysis rebuild it with these constants.
    m_converted.clear();
}

double CVerizoTest::Convert(int reading) const {
    const int d = reading - m_nReadingZero;
    // e.g. zero 2048, span 2048, offset 0, value span 10: reading 3072 gives 1024 * 10 / 2048 = 5.
    return d * m_dValueSpan / m_nReadingSpan + m_dValueOffset;
}

// The plan is not rebuilt here; PlanTransform sees the new bands through its key.
void CVerizoTest::SetBands(int first12k, int width12k, int first25k, int width25k) {
    m_nFirst12k = first12k;
    m_nWidth12k = width12k;
    m_nFirst25k = first25k;
    m_nWidth25k = width25k;
}

void CVerizoTest::SetDcTest(double threshold, double value) {
    m_dDcThreshold = threshold;
    m_dDcValue = value;
}

void CVerizoTest::SetThresholds(double low, double high, double var, int max) {
    m_dLow = low;
    m_dHigh = high;
    m_dVar = var;
    m_nMax = max;
}

void CVerizoTest::SetLeak(double leak) {
    m_dLeak = leak;
}

void CVerizoTest::SetRawPath(const std::string& path) {
    if (!path.empty()) {
        TouchForAppend(path);
    }
    m_strRawPath = path;
}

void CVerizoTest::SetSpectrumPath(const std::string& path) {
    if (!path.empty()) {
        TouchForAppend(path);
    }
    m_strSpectrumPath = path;
}

CWordArray CVerizoTest::Scan(CSigBlockSource& source) const {
    return ScanReadings(source, m_nBlocks, m_nLength);
}

CWordArray CVerizoTest::ScanReadings(CSigBlockSource& source, int blocks, int length) {
    const std::int64_t count = static_cast<std::int64_t>(blocks) * length;
    // The product is formed in 64 bits so it cannot overflow before the int range check.
    if (blocks < 0 || length < 0 || count > INT32_MAX) {
        throw CInvalidArgException();
    }
    CWordArray readings;
    source.ScanBlock(readings, static_cast<int>(count), kScanOptions);
    return readings;
}

void CVerizoTest::Acquire(CSigBlockSource& channel, int sample, double out[2]) {
    // The raw readings are written before analysis, so they are kept even when Analyze throws;
    // Replay writes none.
    const CWordArray readings = Scan(channel);
    WriteRaw(readings);
    Analyze(readings, sample, out);
}

void CVerizoTest::Replay(CRecording& recording, int sample, double out[2]) {
    Analyze(Scan(recording), sample, out);
}

void CVerizoTest::WriteRaw(const CWordArray& readings) {
    if (m_strRawPath.empty() || readings.empty()) {
        return;
    }
    std::FILE* file = OpenCaptureFile(m_strRawPath, m_strCaptureFileError);
    if (file == nullptr) {
        return;
    }
    CCLocaleScope c;
    for (std::uint16_t reading : readings) {
        std::fprintf(file, "%u\n", static_cast<unsigned>(reading));
    }
    CloseCaptureFile(file, m_strRawPath);
}

void CVerizoTest::CloseCaptureFile(std::FILE* file, const std::string& path) {
    const bool writeFailed = std::ferror(file) != 0;
    // errno is saved before fclose, which may change it; a failed close reports its own errno,
    // else the one left by the writes.
    const int writeError = errno;
    const bool closeFailed = std::fclose(file) != 0;
    if (writeFailed || closeFailed) {
        NoteCaptureFileError(closeFailed ? errno : writeError, path);
    }
}

void CVerizoTest::NoteCaptureFileError(int error, const std::string& path) {
    if (m_strCaptureFileError.empty()) {
        // An errno of 0 becomes EIO so the text still names a failure; only the first error is
        // kept.
        m_strCaptureFileError = CFileException(error != 0 ? error : EIO, path).ErrorText();
    }
}

std::string CVerizoTest::TakeCaptureFileError() {
    // Hands over the error and clears it, so each failure is reported once.
    return std::exchange(m_strCaptureFileError, std::string());
}

void CVerizoTest::Analyze(const CWordArray& readings, int sample, double out[2]) {
    if (!IsPowerOfTwo(m_nLength) || m_nBlocks < 0) {
        throw CInvalidArgException();
    }
    std::FILE* spectrum = nullptr;
    if (!m_strSpectrumPath.empty()) {
        spectrum = OpenCaptureFile(m_strSpectrumPath, m_strCaptureFileError);
    }
    // The spectrum file is closed on both the normal and the throwing path; a null file just means
    // no spectrum output.
    try {
        AnalyzeInto(readings, sample, out, spectrum);
    } catch (...) {
        if (spectrum != nullptr) {
            CloseCaptureFile(spectrum, m_strSpectrumPath);
        }
        throw;
    }
    if (spectrum != nullptr) {
        CloseCaptureFile(spectrum, m_strSpectrumPath);
    }
}

void CVerizoTest::AnalyzeInto(const CWordArray& readings, int sample, double out[2],
                              std::FILE* spectrum) {
    const int n = m_nLength;
    const int blocks = m_nBlocks;
    PlanTransform();
    if (m_converted.empty()) {
        // Every 12-bit reading converted once per conversion setting; the same arithmetic as
        // converting each reading, without a division per reading.
        m_converted.resize(kConvertedReadings);
        for (int r = 0; r < kConvertedReadings; ++r) {
            m_converted[r] = Convert(r);
        }
    }
    m_values.resize(n);
    m_re.resize(n);
    m_im.resize(n);
    // assign resizes and zeroes for this call's block count.
    m_e12.assign(blocks, 0.0);
    m_e25.assign(blocks, 0.0);

    std::size_t pos = 0;
    for (int j = 0; j < blocks; ++j) {
        // Fewer than blocks * n readings throw; readings beyond that are ignored.
        if (readings.size() - pos < static_cast<std::size_t>(n)) {
            throw CInvalidArgException();
        }
        const std::uint16_t* block = readings.data() + pos;
        static_assert(kConvertedReadings == kTwelveBits + 1);
        // True means some reading exceeded 4095; only those entries are redone with Convert.
        if (LookUpReadings(block, m_converted.data(), m_values.data(), n)) {
            for (int i = 0; i < n; ++i) {
                if (block[i] >= kConvertedReadings) {
                    m_values[i] = Convert(block[i]);
                }
            }
        }
        pos += static_cast<std::size_t>(n);

        // Only bin 0 and the band bins hold meaningful values after this (see PlanTransform).
        m_plan.Transform(m_values.data(), m_re.data(), m_im.data());
        if (spectrum != nullptr) {
            WriteCoefficients(spectrum, sample, j, m_re, m_im);
        }
        m_e12[j] = BandEnergy(m_re, m_im, m_nFirst12k, m_nWidth12k);
        m_e25[j] = BandEnergy(m_re, m_im, m_nFirst25k, m_nWidth25k);
        // A NaN re[0] fails this comparison, so that block keeps its energies.
        if (m_dDcThreshold < m_re[0]) {
            m_e12[j] = m_dDcValue;
            m_e25[j] = m_dDcValue;
        }
    }

    SortAscending(m_e12);
    SortAscending(m_e25);
    if (spectrum != nullptr) {
        WriteBandValues(spectrum, sample, m_e12, m_e25);
    }

    // e.g. 6 blocks give h 3 and sum sorted entries 2 and 3; 5 blocks give entries 1 and 2; fewer
    // than 2 blocks throw in At.
    const int h = blocks / 2;
    const double value12k = At(m_e12, h - 1) + At(m_e12, h);
    const double value25k = At(m_e25, h - 1) + At(m_e25, h);
    out[0] = value12k;
    out[1] = value25k;
}

void CVerizoTest::PlanTransform() {
    const std::array<int, 5> key = {m_nLength, m_nFirst12k, m_nWidth12k, m_nFirst25k, m_nWidth25k};
    // The plan and its tables are rebuilt only when the length or a band changes.
    if (key == m_planKey) {
        return;
    }
    const int n = m_nLength;
    auto inside = [n](std::int64_t first, std::int64_t width) {
        return width <= 0 || (first >= 0 && first + width <= n);
    };
    // Only bin 0 and the bands are read (the spectrum file writes no others). With a band
    // outside the bins every bin is computed, so the band's own range check reports it.
    const bool bandsInside = inside(m_nFirst12k, m_nWidth12k) && inside(m_nFirst25k, m_nWidth25k);
    // All bins start unwanted when both bands fit, else all wanted.
    std::vector<bool> wanted(n, !bandsInside);
    wanted[0] = true;
    if (bandsInside) {
        for (int i = 0; i < m_nWidth12k; ++i) {
            wanted[m_nFirst12k + i] = true;
        }
        for (int i = 0; i < m_nWidth25k; ++i) {
            wanted[m_nFirst25k + i] = true;
        }
    }
    m_plan.Plan(n, wanted);
    m_planKey = key;
}

void CVerizoTest::WriteCoefficients(std::FILE* file, int sample, int block,
                                    const std::vector<double>& re,
                                    const std::vector<double>& im) const {
    CCLocaleScope c;
    const std::int64_t n = static_cast<std::int64_t>(re.size());
    // An out-of-range bin throws; Analyze then closes the file and rethrows.
    auto row = [&](std::int64_t bin) {
        if (bin < 0 || bin >= n) {
            throw CInvalidArgException();
        }
        std::fprintf(file, "%d\t%lf\t%lf\n", static_cast<int>(bin), re[bin], im[bin]);
    };
    std::fprintf(file, "FFT Coefficients\t%d\t%d\n", sample, block);
    std::fputs("-----------------------------------------\n", file);
    row(0);
    for (std::int64_t i = 0; i < m_nWidth12k; ++i) {
        row(m_nFirst12k + i);
    }
    for (std::int64_t i = 0; i < m_nWidth25k; ++i) {
        row(m_nFirst25k + i);
    }
    std::fputs("\n", file);
}

void CVerizoTest::WriteBandValues(std::FILE* file, int sample, const std::vector<double>& e12,
                                  const std::vector<double>& e25) const {
    CCLocaleScope c;
    std::fprintf(file, "Esq Values\t%d\n", sample);
    std::fputs("-----------------------------------------\n", file);
    // The energies arrive sorted, so row j is the j-th smallest, not block j.
    for (std::size_t j = 0; j < e12.size(); ++j) {
        std::fprintf(file, "%d\t%lf\t%lf\n", static_cast<int>(j), e12[j], e25[j]);
    }
    std::fputs("\n", file);
}

int CVerizoTest::EvaluateReference(const CSampleList& reference) const {
    const std::vector<double> a = BandValues(reference, 0);
    const std::vector<double> b = BandValues(reference, 1);
    const std::size_t n = a.size();
    if (n == 0) {
        // No samples judge nothing: an empty reference is never OK.
        return kStatusNone;
    }

    // Later checks overwrite earlier ones: HIGH beats LOW, which beats NOISEY.
    int status = kStatusOk;
    if (n >= 2) {
        // The extreme value at each end is set aside only when at least two values lie between
        // them: with three, the second lowest and second highest would be one sample.
        const std::size_t p = n <= 3 ? n - 1 : n - 2;
        const std::size_t q = n <= 3 ? 0 : 1;
        // With both values positive this flags a spread wider than var; e.g. var 2 and values 1
        // and 3: 2 * 1 < 3 gives NOISEY.
        if (m_dVar * a[p] < a[q] || m_dVar * a[q] < a[p] || m_dVar * b[p] < b[q] ||
            m_dVar * b[q] < b[p]) {
            status = kStatusNoisey;
        }
    }
    // A value that is no number (a hand-edited file) is no steady measurement.
    auto notANumber = [](double v) { return std::isnan(v); };
    if (std::any_of(a.begin(), a.end(), notANumber) ||
        std::any_of(b.begin(), b.end(), notANumber)) {
        status = kStatusNoisey;
    }
    auto count = [&](auto beyond) {
        return std::count_if(a.begin(), a.end(), beyond) +
               std::count_if(b.begin(), b.end(), beyond);
    };
    // Both bands' values are counted together; e.g. max 1 with one low value in each band gives
    // LOW.
    if (count([&](double v) { return v < m_dLow; }) > m_nMax) {
        status = kStatusLow;
    }
    if (count([&](double v) { return v > m_dHigh; }) > m_nMax) {
        status = kStatusHigh;
    }
    return status;
}

int CVerizoTest::EvaluateTest(const CSampleList& test, const CSampleList& reference) const {
    // Without both series there is nothing to compare: never GOOD.
    if (reference.empty() || test.empty()) {
        return kResultNone;
    }
    const double level12k = ReferenceLevel(reference, 0);
    const double level25k = ReferenceLevel(reference, 1);
    long c12 = 0;
    long c25 = 0;
    for (const CSample& s : test) {
        c12 += IsLeakValue(s.m_dBand12k, level12k, m_dLeak) ? 1 : 0;
        c25 += IsLeakValue(s.m_dBand25k, level25k, m_dLeak) ? 1 : 0;
    }
    // Each band is counted alone; e.g. max 2: three leaking 12.5 kHz samples fail even with no 25
    // kHz leak.
    return (c12 > m_nMax || c25 > m_nMax) ? kResultFail : kResultGood;
}

std::string CVerizoTest::GetBandStatus(const double values[2], int band) const {
    const double v = values[band];
    // A value that is no number passes neither limit test; it must not read as OK.
    if (std::isnan(v)) {
        return LoadString(kIdsStatusNoisey);
    }
    // High is tested before low.
    if (v > m_dHigh) {
        return LoadString(kIdsStatusHigh);
    }
    if (v < m_dLow) {
        return LoadString(kIdsStatusLow);
    }
    return LoadString(kIdsStatusOk);
}

std::string CVerizoTest::GetTestBandStatus(const double values[2], int band,
                                           const CSampleList& reference) const {
    // An empty reference gives no level, so only the band limits are judged.
    return GetTestBandStatusAt(
        values, band,
        reference.empty() ? std::nullopt : std::optional(ReferenceLevel(reference, band)));
}

std::string CVerizoTest::GetTestBandStatusAt(const double values[2], int band,
                                             std::optional<double> referenceLevel) const {
    // A leak outranks the HIGH, LOW and OK words.
    if (referenceLevel && IsLeakValue(values[band], *referenceLevel, m_dLeak)) {
        return LoadString(kIdsLeak);
    }
    return GetBandStatus(values, band);
}

}  // namespace zv
