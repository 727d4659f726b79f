// Writes raw readings files from the signal model: the shipped examples, or one recording of a
// chosen kind.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "acquisition/signal_model.h"

namespace {

// One shipped recording: the file name written under the chosen folder, the signal kind, the
// model's seed and how many readings it holds.
struct Example {
    const char* name;
    zv::SignalKind kind;
    unsigned seed;
    std::size_t readings;
};

// 16 blocks of 1024 readings: a run of 10-block acquisitions wraps through them at a different
// place each time. The unsteady input holds one whole swell cycle (two acquisitions), so that
// its acquisitions alternate between swell and lull.
constexpr Example kExamples[] = {
    {"quiet_tank.raw", zv::SignalKind::quiet, 1, 16 * 1024},
    {"tight_tank.raw", zv::SignalKind::quiet, 2, 16 * 1024},
    {"leaking_tank.raw", zv::SignalKind::leak, 3, 16 * 1024},
    {"dead_sensor.raw", zv::SignalKind::silent, 4, 16 * 1024},
    {"overloaded_input.raw", zv::SignalKind::overloaded, 5, 16 * 1024},
    {"unsteady_input.raw", zv::SignalKind::unsteady, 6, 20 * 1024},
};

// Prints both forms of the command to stderr; main returns its 2 as the exit status for every
// malformed command line.
int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s FOLDER\n"
                 "         writes the example recordings into FOLDER\n"
                 "       %s --kind KIND [--seed N] [--readings N] FILE\n"
                 "         writes one recording; KIND is quiet, leak, silent, overloaded or "
                 "unsteady\n",
                 program, program);
    return 2;
}

// Accepts only a string of decimal digits: the first character must be a digit, so "-3", " 5" and
// "" fail, and anything left after the number, as in "12x", fails too.
bool ParseCount(const char* text, unsigned long long& value) {
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return text[0] >= '0' && text[0] <= '9' && *end == '\0';
}

// Builds the signal model from kind and seed and writes that many readings to the path, naming the
// path on stderr when writing fails.
bool Write(const std::string& path, zv::SignalKind kind, unsigned long long seed,
           std::size_t readings) {
    zv::CSignalModel model(kind, seed);
    if (!zv::WriteRecording(path, model, readings)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "make_recordings";
    // One argument that is not an option selects the examples; anything else is parsed as options.
    if (argc == 2 && argv[1][0] != '-') {
        const std::string folder = argv[1];
        for (const Example& e : kExamples) {
            // Stops at the first file that cannot be written; the files already written stay.
            if (!Write(folder + "/" + e.name, e.kind, e.seed, e.readings)) {
                return 1;
            }
        }
        return 0;
    }

    std::string kindName;
    std::string path;
    // Without options a recording is seed 1 and ten blocks of 1024 readings.
    unsigned long long seed = 1;
    unsigned long long readings = 10 * 1024;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value falls through to the final branch and prints the
        // usage.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--kind") == 0 && hasValue) {
            kindName = argv[++i];
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            if (!ParseCount(argv[++i], seed)) {
                return Usage(program);
            }
        } else if (std::strcmp(argv[i], "--readings") == 0 && hasValue) {
            if (!ParseCount(argv[++i], readings)) {
                return Usage(program);
            }
        } else if (argv[i][0] != '-' && path.empty()) {
            path = argv[i];
        } else {
            return Usage(program);
        }
    }
    // A missing or unknown kind, or no file named, prints the usage.
    const auto kind = zv::ParseSignalKind(kindName);
    if (!kind || path.empty()) {
        return Usage(program);
    }
    return Write(path, *kind, seed, static_cast<std::size_t>(readings)) ? 0 : 1;
}
