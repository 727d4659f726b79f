/*
 * Builds simulated test sets from fixed seeds and writes them to a folder. PlanTestSet draws tight
 * and leaking cases in pairs. SimulatedReadings turns each run of a case into readings through the
 * signal model, and FlacRecording encodes them into memory through libsndfile's virtual I/O
 * callbacks. WriteTestSet checks the request first. It then makes the files in batches spread over
 * threads, writes them in plan order and writes manifest.csv last, so the output bytes depend only
 * on the request.
 */
#include "simulated_cases.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

#include "acquisition/signal_model.h"
#include "analysis/engine_settings.h"
#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "evaluation/evaluation_output.h"

namespace zv {
namespace {

// Uniform in [0, 1) from the generator's bits, the same on every standard library.
double Uniform(std::mt19937_64& random) {
    // The top 53 bits exactly fill a double's mantissa, so the largest result is (2^53 - 1) /
    // 2^53, just below 1.
    return static_cast<double>(random() >> 11) * 0x1.0p-53;
}

// In [low, high): for example, low 2, high 6 and a uniform draw of 0.25 give 3.
double Between(std::mt19937_64& random, double low, double high) {
    return low + (high - low) * Uniform(random);
}

// Leak strengths from below what the method hears (0.5) to plainly audible (3).
constexpr double kLeakLevels[] = {0.5, 1.0, 1.5, 2.0, 3.0};

// Sensor gains spread log-uniformly from a weak coupling (0.2) to a hot one (2), so the figures
// by gain band show where the method stops hearing.
constexpr double kLowestGain = 0.2;
constexpr double kHighestGain = 2.0;

// A traffic burst lasts 0.1 to 0.4 s.
constexpr double kShortestTraffic = 6250.0;
constexpr double kLongestTraffic = 25000.0;

// The draw is split into consecutive intervals. With the default shares 0.15 and 0.10, a draw of
// 0.12 gives traffic, 0.2 gives pump and 0.3 gives none.
RunDisturbance DrawDisturbance(double draw, const CTestSetRates& rates) {
    if (draw < rates.m_dTraffic) {
        return RunDisturbance::traffic;
    }
    return draw < rates.m_dTraffic + rates.m_dPump ? RunDisturbance::pump : RunDisturbance::none;
}

// FLAC written into memory by libsndfile, which must seek back to complete the stream's header.
struct CMemorySink {
    // Grows as libsndfile writes; position may run past its end after a seek.
    std::string bytes;
    sf_count_t position = 0;
};

sf_count_t SinkLength(void* user) {
    return static_cast<sf_count_t>(static_cast<CMemorySink*>(user)->bytes.size());
}

// A target below zero is refused with -1. A target past the end is allowed, and a later write
// fills the gap.
sf_count_t SinkSeek(sf_count_t offset, int whence, void* user) {
    auto* sink = static_cast<CMemorySink*>(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR) {
        target += sink->position;
    } else if (whence == SEEK_END) {
        target += SinkLength(user);
    }
    if (target < 0) {
        return -1;
    }
    sink->position = target;
    return target;
}

sf_count_t SinkRead(void* out, sf_count_t count, void* user) {
    auto* sink = static_cast<CMemorySink*>(user);
    // Clamped so that a position at or past the end reads 0 bytes instead of reading out of range.
    const sf_count_t n = std::clamp<sf_count_t>(SinkLength(user) - sink->position, 0, count);
    std::memcpy(out, sink->bytes.data() + sink->position, static_cast<std::size_t>(n));
    sink->position += n;
    return n;
}

sf_count_t SinkWrite(const void* data, sf_count_t count, void* user) {
    auto* sink = static_cast<CMemorySink*>(user);
    // Resizing fills any gap left by a seek past the end with zero bytes before the copy.
    const auto end = static_cast<std::size_t>(sink->position + count);
    if (end > sink->bytes.size()) {
        sink->bytes.resize(end);
    }
    std::memcpy(sink->bytes.data() + sink->position, data, static_cast<std::size_t>(count));
    sink->position += count;
    return count;
}

sf_count_t SinkTell(void* user) {
    return static_cast<CMemorySink*>(user)->position;
}

// The recordings of one case, made on a worker.
struct CCaseFiles {
    std::string reference;
    std::string test;
    // Non-empty when making either recording threw; the case is then reported instead of written.
    std::string failure;
};

}  // namespace

// Any value without a case of its own falls through to "none", as in ClippingName.
const char* DisturbanceName(RunDisturbance disturbance) {
    switch (disturbance) {
        case RunDisturbance::traffic:
            return "traffic";
        case RunDisturbance::pump:
            return "pump";
        case RunDisturbance::none:
            break;
    }
    return "none";
}

const char* ClippingName(Clipping clipping) {
    switch (clipping) {
        case Clipping::halfWave:
            return "half-wave";
        case Clipping::bothEnds:
            return "both ends";
        case Clipping::none:
            break;
    }
    return "none";
}

std::string CSimulatedCase::Name() const {
    // Numbered from 1 and shared by both cases of a pair: index 6 gives "case0007-tight" and
    // "case0007-leak".
    return FormatC("case%04d-%s", m_nIndex + 1, m_bLeak ? "leak" : "tight");
}

// Traffic in the reference and a pump in the test give "traffic in reference, pump in test".
std::string CSimulatedCase::Disturbance() const {
    std::string text;
    for (const auto& [run, disturbance] :
         {std::pair{"reference", m_reference}, std::pair{"test", m_test}}) {
        if (disturbance != RunDisturbance::none) {
            text += (text.empty() ? "" : ", ") + std::string(DisturbanceName(disturbance)) +
                    " in " + run;
        }
    }
    return text.empty() ? "none" : text;
}

// A leak with noise 4.0, gain 1.234 and hiss 1.5, clipped half-wave, with traffic in the test run,
// reads "leak noise 4.0 gain 1.23 hiss 1.5 clipped half-wave traffic in test".
std::string CSimulatedCase::Label() const {
    std::string label =
        FormatC("%s noise %.1f gain %.2f", m_bLeak ? "leak" : "tight", m_dNoise, m_dGain);
    if (m_bLeak) {
        label += FormatC(" hiss %.1f", m_dLeak);
    }
    if (m_clipping != Clipping::none) {
        label += std::string(" clipped ") + ClippingName(m_clipping);
    }
    if (m_reference != RunDisturbance::none || m_test != RunDisturbance::none) {
        label += " " + Disturbance();
    }
    return label;
}

// Negative sample or acquisition counts count as zero, which makes the product zero.
std::size_t ReadingsForRun(const CEngineSettings& settings) {
    const std::size_t atRate = static_cast<std::size_t>(settings.m_nPoints + 1) *
                               static_cast<std::size_t>(std::max(settings.m_nSamples, 0)) *
                               static_cast<std::size_t>(std::max(settings.m_nCount, 0));
    // At another rate the count is scaled by kRate / rate, rounded up, and 4096 is added: 100000
    // readings at half the model's rate need 204096.
    if (settings.m_nRate == static_cast<int>(CSignalModel::kRate)) {
        return atRate;
    }
    // Played at another rate the recording is resampled, which drops a lead at its start.
    return static_cast<std::size_t>(
               std::ceil(static_cast<double>(atRate) * CSignalModel::kRate / settings.m_nRate)) +
           4096;
}

std::string RatesProblem(const CTestSetRates& rates) {
    const std::pair<const char*, double> shares[] = {
        {"--traffic", rates.m_dTraffic},
        {"--pump", rates.m_dPump},
        {"--clipping", rates.m_dClipping},
    };
    for (const auto& [option, share] : shares) {
        // Written as a negated range test so that a NaN share, which fails every comparison, is
        // refused as well.
        if (!(share >= 0.0 && share <= 1.0)) {
            return FormatC("%s is %g; it is a share from 0 to 1", option, share);
        }
    }
    // Traffic 0.6 and pump 0.5 add up to 1.1, which would leave no room for runs without a
    // disturbance.
    if (rates.m_dTraffic + rates.m_dPump > 1.0) {
        return FormatC(
            "--traffic and --pump add up to %g; a run has at most one disturbance, so "
            "they add up to at most 1",
            rates.m_dTraffic + rates.m_dPump);
    }
    return {};
}

// Returns 2 x count cases, tight then leak for each i; a count of zero or less gives none.
std::vector<CSimulatedCase> PlanTestSet(int count, std::uint64_t seed, const CTestSetRates& rates) {
    std::mt19937_64 random(seed);
    std::vector<CSimulatedCase> cases;
    for (int i = 0; i < count; ++i) {
        // Every draw is made whatever the rates, so sets of one seed and other rates hold the
        // same tanks and differ only in what the rates change.
        CSimulatedCase tight;
        tight.m_nIndex = i;
        tight.m_dNoise = Between(random, 2.0, 6.0);
        // Log-uniform: a draw halfway gives exp((ln 0.2 + ln 2) / 2) = sqrt(0.4), about 0.63.
        tight.m_dGain = std::exp(Between(random, std::log(kLowestGain), std::log(kHighestGain)));
        const double clipped = Uniform(random);
        const double clipKind = Uniform(random);
        if (clipped < rates.m_dClipping) {
            tight.m_clipping = clipKind < 0.5 ? Clipping::halfWave : Clipping::bothEnds;
        }
        // The leak copies noise, gain and clipping, so each pair differs only in truth, hiss,
        // disturbances and seeds.
        CSimulatedCase leak = tight;
        leak.m_bLeak = true;
        leak.m_dLeak = kLeakLevels[random() % std::size(kLeakLevels)];
        // Each case draws its own disturbances and seeds, in a fixed order, after the leak level.
        for (CSimulatedCase* c : {&tight, &leak}) {
            c->m_reference = DrawDisturbance(Uniform(random), rates);
            c->m_test = DrawDisturbance(Uniform(random), rates);
            c->m_nReferenceSeed = random();
            c->m_nTestSeed = random();
        }
        cases.push_back(tight);
        cases.push_back(leak);
    }
    return cases;
}

std::vector<std::uint16_t> SimulatedReadings(const CSimulatedCase& simulated, bool test,
                                             std::size_t readings) {
    // Hiss is added only to the test run, so a leaking case's reference run is made without hiss.
    CSignalParams params = CSignalParams::ForKind(SignalKind::quiet);
    params.m_dNoise = simulated.m_dNoise;
    params.m_dGain = simulated.m_dGain;
    const std::uint64_t seed = test ? simulated.m_nTestSeed : simulated.m_nReferenceSeed;
    if (test) {
        params.m_dHiss = simulated.m_dLeak;
    }
    // When and how strong the disturbance is comes from the run's own seed.
    std::mt19937_64 random(seed ^ 0x5DEECE66Dull);
    // Burst starts and lengths below are counts of readings.
    const double length = static_cast<double>(readings);
    switch (test ? simulated.m_test : simulated.m_reference) {
        case RunDisturbance::traffic: {
            const double span = Between(random, kShortestTraffic, kLongestTraffic);
            // The start is drawn so that the burst ends within the recording. A recording shorter
            // than the burst puts the start at 0.
            params.m_bursts.push_back(
                {static_cast<std::uint64_t>(Between(random, 0.0, std::max(0.0, length - span))),
                 static_cast<std::uint64_t>(span), Between(random, 8.0, 20.0), 0.0});
            break;
        }
        case RunDisturbance::pump: {
            // The start lies in the first half and the burst lasts to the end, so readings - start
            // never underflows.
            const auto start = static_cast<std::uint64_t>(Between(random, 0.0, length / 2.0));
            params.m_bursts.push_back({start, readings - start, Between(random, 3.0, 10.0),
                                       Between(random, 8000.0, 28000.0)});
            break;
        }
        case RunDisturbance::none:
            break;
    }
    switch (simulated.m_clipping) {
        // With gain 0.5 the offset is -4096, which the gain brings back to -2048.
        case Clipping::halfWave:
            // The rest level, after the gain, at the bottom of the range.
            params.m_dOffset = -2048.0 / params.m_dGain;
            break;
        case Clipping::bothEnds:
            // Multiplied after the half-wave case is settled, so the two clipping kinds never
            // combine.
            params.m_dGain *= 400.0;
            break;
        case Clipping::none:
            break;
    }
    std::vector<std::uint16_t> out(readings);
    // The model gets the run seed itself, while the disturbance draws above use it XORed with a
    // constant.
    CSignalModel(params, seed).Generate(out.data(), out.size());
    return out;
}

std::string FlacRecording(const std::vector<std::uint16_t>& readings) {
    std::vector<short> samples(readings.size());
    // 0 becomes -32768, 2048 becomes 0 and 4095 becomes 32752, all within a short.
    std::transform(readings.begin(), readings.end(), samples.begin(), [](std::uint16_t r) {
        return static_cast<short>((static_cast<int>(r) - 2048) * 16);
    });
    SF_VIRTUAL_IO io{&SinkLength, &SinkSeek, &SinkRead, &SinkWrite, &SinkTell};
    CMemorySink sink;
    SF_INFO info{};
    info.samplerate = static_cast<int>(CSignalModel::kRate);
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    // The sink must outlive the handle; sf_close below runs before the sink's bytes are moved out.
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    // With no handle, sf_strerror(nullptr) reports the library's last error.
    if (sound == nullptr) {
        throw std::runtime_error(std::string("the FLAC encoder cannot start: ") +
                                 sf_strerror(nullptr));
    }
    // A middle level: the tones of the signal make the files a tenth smaller than the fastest
    // level does, and encoding takes a small part of the time the signal model takes.
    double level = 0.5;
    sf_command(sound, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    const auto count = static_cast<sf_count_t>(samples.size());
    const bool written = sf_write_short(sound, samples.data(), count) == count;
    // The error text is taken while the handle is still open, because the handle is gone after
    // sf_close.
    const std::string problem = sf_strerror(sound);
    if (sf_close(sound) != 0 || !written) {
        throw std::runtime_error("the FLAC encoder failed: " + problem);
    }
    // The header is complete only after sf_close has sought back and rewritten it.
    return std::move(sink.bytes);
}

std::string WriteTestSet(const CTestSetRequest& request) {
    // The checks run before the folder is prepared, so a refused request touches nothing on disk.
    if (request.m_nCount < 1 || request.m_nCount > kMostTestSetCases) {
        return FormatC("--cases is %d; it is 1 to %d", request.m_nCount, kMostTestSetCases);
    }
    if (std::string problem = RatesProblem(request.m_rates); !problem.empty()) {
        return problem;
    }
    if (request.m_nReadings == 0 || request.m_nReadings > kMaxSimulatedReadings) {
        return FormatC(
            "a run of the settings in force takes %zu readings; a simulated recording "
            "holds 1 to %zu",
            request.m_nReadings, kMaxSimulatedReadings);
    }
    if (const std::string problem = PrepareOutputFolder(request.m_strFolder); !problem.empty()) {
        return problem;
    }
    const std::filesystem::path base(request.m_strFolder);
    const std::vector<CSimulatedCase> plan =
        PlanTestSet(request.m_nCount, request.m_nSeed, request.m_rates);
    // hardware_concurrency may return 0, hence the floor of one thread.
    unsigned threads = request.m_nThreads != 0 ? request.m_nThreads
                                               : std::max(1u, std::thread::hardware_concurrency());
    // A few cases per worker at a time: the files are made side by side and written in order,
    // so memory holds only a batch.
    const std::size_t batch = std::size_t{4} * threads;
    // These column names are the ones ParseManifest reads; the paths are bare file names, resolved
    // against the manifest's folder.
    std::string manifest = "reference,test,truth,leak_size,gain,noise,clipping,disturbance,label\n";
    try {
        for (std::size_t first = 0; first < plan.size(); first += batch) {
            const std::size_t last = std::min(plan.size(), first + batch);
            std::vector<CCaseFiles> files(last - first);
            // Each worker claims the next unmade index; overshooting last past the batch is
            // harmless, since each batch has its own counter.
            std::atomic<std::size_t> next{first};
            auto work = [&] {
                // Results land in files by index, so the output is the same whatever the thread
                // order.
                for (std::size_t i = next++; i < last; i = next++) {
                    CCaseFiles& made = files[i - first];
                    // Caught here because an exception escaping a std::thread's function
                    // terminates the program.
                    try {
                        made.reference =
                            FlacRecording(SimulatedReadings(plan[i], false, request.m_nReadings));
                        made.test =
                            FlacRecording(SimulatedReadings(plan[i], true, request.m_nReadings));
                    } catch (const CException& e) {
                        made.failure = e.ErrorText();
                    } catch (const std::exception& e) {
                        made.failure = e.what();
                    }
                }
            };
            std::vector<std::thread> workers;
            // Starts at most threads - 1 extra workers, and fewer when the batch is smaller,
            // because the calling thread works too.
            for (unsigned t = 1; t < threads && t < last - first; ++t) {
                workers.emplace_back(work);
            }
            work();
            for (std::thread& worker : workers) {
                worker.join();
            }
            // Recordings are checked and written in plan order, so the first failure reported is
            // the earliest case.
            for (std::size_t i = first; i < last; ++i) {
                const CSimulatedCase& c = plan[i];
                const CCaseFiles& made = files[i - first];
                if (!made.failure.empty()) {
                    return c.Name() + ": " + made.failure;
                }
                const std::string reference = c.Name() + "-ref.flac";
                const std::string test = c.Name() + "-test.flac";
                for (const auto& [name, bytes] :
                     {std::pair{&reference, &made.reference}, {&test, &made.test}}) {
                    // Reference first, then test; the first refusal ends the whole set.
                    if (std::string refusal = WriteOutputFile((base / *name).string(), *bytes, {});
                        !refusal.empty()) {
                        return refusal;
                    }
                }
                // The empty leak size for a tight case matches the "empty when not given" rule of
                // the manifest. CsvField quotes the text fields, since a disturbance can hold a
                // comma.
                manifest += reference + "," + test + "," + (c.m_bLeak ? "leak" : "tight") + "," +
                            (c.m_bLeak ? FormatC("%.1f", c.m_dLeak) : std::string()) + "," +
                            FormatC("%.3f,%.2f,", c.m_dGain, c.m_dNoise) +
                            CsvField(ClippingName(c.m_clipping)) + "," + CsvField(c.Disturbance()) +
                            "," + CsvField(c.Label()) + "\n";
            }
        }
        // Written only after every recording, so a failed set has no new manifest.
        return WriteOutputFile((base / "manifest.csv").string(), manifest, {});
    } catch (const CException& e) {
        return e.ErrorText();
    }
}

}  // namespace zv
