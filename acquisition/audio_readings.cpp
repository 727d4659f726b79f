/*
 * Converts mono float audio to readings from 0 to 4095. A libsoxr resampler is used only when the
 * source and target rates differ. With equal rates, Push maps each sample through ToReading
 * directly. Otherwise Push hands the block to Drain, which calls soxr_process until the whole
 * block is taken and appends every sample it makes. Flush drains the held-back tail and then
 * clears the resampler; Reset only clears it.
 */
#include "audio_readings.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "base/framework_exceptions.h"

namespace zv {

struct CAudioReadings::CResampler {
    soxr_t handle = nullptr;
    ~CResampler() { soxr_delete(handle); }
};

CAudioReadings::CAudioReadings(double sourceRate, double targetRate)
    : m_dSourceRate(sourceRate), m_dTargetRate(targetRate) {
    if (!std::isfinite(sourceRate) || !std::isfinite(targetRate) || sourceRate <= 0.0 ||
        targetRate <= 0.0) {
        throw CInvalidArgException();
    }
    // Equal rates leave m_pResampler null, so Push converts directly and Flush and Reset do
    // nothing.
    if (sourceRate == targetRate) {
        return;
    }
    m_pResampler = std::make_unique<CResampler>();
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    // The resampler has one channel, interleaved float samples in and out, and high quality.
    m_pResampler->handle = soxr_create(sourceRate, targetRate, 1, &error, &io, &quality, nullptr);
    if (error != nullptr || m_pResampler->handle == nullptr) {
        // A failure to create the resampler is reported as bad_alloc.
        throw std::bad_alloc();
    }
}

CAudioReadings::~CAudioReadings() = default;

std::uint16_t CAudioReadings::ToReading(float sample) {
    if (std::isnan(sample)) {
        return 2048;
    }
    // Worked values: 0.5 gives 2048 + 1024 = 3072, and -1 gives 0. +1 gives 4096, which the clamp
    // brings down to 4095.
    const double reading = std::nearbyint(2048.0 + static_cast<double>(sample) * 2048.0);
    return static_cast<std::uint16_t>(std::clamp(reading, 0.0, 4095.0));
}

void CAudioReadings::Push(const float* samples, std::size_t count,
                          std::vector<std::uint16_t>& out) {
    if (count == 0) {
        return;
    }
    if (!m_pResampler) {
        // push_back alone: reserving just this block on every call would copy the whole
        // recording once per block.
        for (std::size_t i = 0; i < count; ++i) {
            out.push_back(ToReading(samples[i]));
        }
        return;
    }
    Drain(samples, count, out);
}

void CAudioReadings::Flush(std::vector<std::uint16_t>& out) {
    if (m_pResampler) {
        Drain(nullptr, 0, out);
        // The tail is out; the next Push starts a fresh stream.
        soxr_clear(m_pResampler->handle);
    }
}

void CAudioReadings::Reset() {
    if (m_pResampler) {
        soxr_clear(m_pResampler->handle);
    }
}

// Runs input through the resampler until it has taken all of it (a null input asks for the
// tail), appending whatever comes out.
void CAudioReadings::Drain(const float* samples, std::size_t count,
                           std::vector<std::uint16_t>& out) {
    const double ratio = m_dTargetRate / m_dSourceRate;
    // This is room for the block's output at the rate ratio, plus slack. For example, 1000 samples
    // going from 48000 to 8000 give ceil(166.67) + 1024 = 1191. Output beyond the room comes out
    // in a later pass of the loop.
    const std::size_t room =
        static_cast<std::size_t>(std::ceil(static_cast<double>(count) * ratio)) + 1024;
    m_buffer.resize(room);
    std::size_t taken = 0;
    for (;;) {
        std::size_t used = 0;
        std::size_t made = 0;
        const soxr_error_t error =
            soxr_process(m_pResampler->handle, samples != nullptr ? samples + taken : nullptr,
                         count - taken, &used, m_buffer.data(), room, &made);
        if (error != nullptr) {
            throw std::bad_alloc();
        }
        taken += used;
        for (std::size_t i = 0; i < made; ++i) {
            out.push_back(ToReading(m_buffer[i]));
        }
        // With input, the loop stops once all of it is taken, or when the resampler neither took
        // nor made anything. For the tail (null input), it stops at the first pass that makes
        // nothing.
        if (samples != nullptr ? taken >= count || (used == 0 && made == 0) : made == 0) {
            break;
        }
    }
}

}  // namespace zv
