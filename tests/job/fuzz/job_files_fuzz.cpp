// Feeds arbitrary bytes to the job-file readers and the city-state-zip parser. The first byte
// picks the reader; the rest is the file content.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "job/city_state_zip.h"
#include "job/config_file.h"
#include "job/error_reporter.h"
#include "job/pressure_file.h"
#include "job/sample_file.h"
#include "job/tank_info.h"
#include "job/text_lines.h"
#include "job/user_file.h"

namespace {

class QuietReporter : public zv::CErrorReporter {
public:
    void ReportError(const std::string&) override {}
};

std::string g_folder;

// Registered with atexit, so it runs once at the end of the whole run. It removes the four names
// an input can write, and a name never written just fails to unlink. rmdir then succeeds only if
// nothing else was left in the folder.
void RemoveFolder() {
    for (const char* name : {"/f.usr", "/f.cf1", "/f.ul1", "/f.pr1"}) {
        ::unlink((g_folder + name).c_str());
    }
    ::rmdir(g_folder.c_str());
}

// Writes the input bytes exactly as given. A failed open or a short write aborts, so a harness
// fault shows up as a crash rather than a reader quietly getting a truncated file. A size of 0
// skips fwrite and leaves an empty file.
void Put(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::abort();
    }
    std::fclose(file);
}

// abort is what libFuzzer reports as a crash and saves the input for, so each broken property
// below becomes a reproducible finding.
void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The same six characters isspace accepts in the C locale, but tested on char directly with no
// locale lookup.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Memory-backed when there is such a folder: a disk round trip per input slows the run.
    char inMemory[] = "/dev/shm/zv_fuzz_XXXXXX";
    char onDisk[] = "/tmp/zv_fuzz_XXXXXX";
    // mkdtemp rewrites the X's inside the local array and returns that array, so its text is
    // copied into g_folder before the function returns.
    const char* pattern = ::mkdtemp(inMemory);
    if (pattern == nullptr) {
        pattern = ::mkdtemp(onDisk);
    }
    if (pattern == nullptr) {
        std::abort();
    }
    g_folder = pattern;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Every byte maps to 0..4; for example 7 % 5 = 2 picks the pressure reader, and 4 goes to the
    // default branch.
    const std::uint8_t choice = data[0] % 5;
    ++data;
    --size;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Counted from the same bytes the file gets, as the upper bound for samples in case 0.
    const std::size_t lineCount = zv::SplitTextLines(text).size();
    QuietReporter reporter;

    switch (choice) {
        case 0: {
            Put(g_folder + "/f.ul1", data, size);
            zv::CTankInfo tank(0);
            ReadSampleFile(g_folder + "/f.ul1", tank, reporter);
            // Each sample needs a line of its own, so reference plus test samples can never exceed
            // the line count.
            Check(tank.m_listReference.size() + tank.m_listTest.size() <= lineCount);
            Check(tank.m_nTestResult >= -1 && tank.m_nTestResult <= 1);
            break;
        }
        case 1: {
            Put(g_folder + "/f.cf1", data, size);
            zv::CTankInfo tank(0);
            // Any content must be accepted, so a false return counts as a finding.
            Check(ReadConfigFile(g_folder + "/f.cf1", tank, reporter));
            break;
        }
        case 2: {
            Put(g_folder + "/f.pr1", data, size);
            zv::CTankInfo tank(0);
            Check(ReadPressureFile(g_folder + "/f.pr1", tank, reporter));
            break;
        }
        case 3: {
            // The same bytes as a user file and as tank 1's companions.
            for (const char* name : {"/f.usr", "/f.cf1", "/f.ul1", "/f.pr1"}) {
                Put(g_folder + name, data, size);
            }
            // Every companion name holds the same bytes, so the user file reader also reaches the
            // config, sample and pressure readers with this input.
            zv::CJobData job;
            zv::CTankArray tanks;
            Check(zv::LoadUserFile(g_folder + "/f.usr", job, tanks, reporter, 0));
            break;
        }
        default: {
            std::string city, state, zip;
            zv::ParseCityStateZip(text, city, state, zip);
            // The city must be a prefix of the text, the state must hold no whitespace, and the
            // zip may hold only digits and hyphens.
            Check(city.size() + state.size() + zip.size() <= text.size());
            Check(text.compare(0, city.size(), city) == 0);
            for (const char c : state) {
                Check(!IsBlank(c));
            }
            for (const char c : zip) {
                Check((c >= '0' && c <= '9') || c == '-');
            }
            break;
        }
    }
    return 0;
}
