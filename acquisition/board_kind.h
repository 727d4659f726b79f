// The kinds of board behind the board library. The board configuration file names a kind per
// board number (key Kind); the library keeps one object of that kind per board and hands every
// call for the board to it.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zv {

// One [BoardN] section of the board configuration file as written, so that a kind can read its
// own keys and name the line of a value it refuses.
struct CBoardSection {
    struct CEntry {
        std::string m_strKey;  // as written
        std::string m_strValue;
        int m_nLine = 0;
    };
    std::string m_strFile;    // the configuration file; empty for a board typed into a form
    std::string m_strFolder;  // relative paths in values are taken from here
    int m_nBoard = 0;
    int m_nLine = 0;                // line of the first section header
    std::vector<CEntry> m_entries;  // in file order; a repeated key counts from its last line

    // The entry of a key (any case), or null.
    const CEntry* Find(const std::string& key) const;
    // The entries a kind reads, in file order: each key once, from its last line (earlier lines
    // of a repeated key are passed over unread), and Kind, which chose the kind, left out. Every
    // kind reads its section through this, so all of them treat repeated keys alike; a key the
    // kind does not know is refused with UnknownKey.
    std::vector<CEntry> Keys() const;
    // "FILE line N: " plus why, for the entry's line; why alone for a section of no file.
    std::string Problem(const CEntry& entry, const std::string& why) const;
    // The standard refusals.
    std::string BadValue(const CEntry& entry, const std::string& expected) const;
    std::string UnknownKey(const CEntry& entry) const;
    // A value that names a file: relative ones are taken from the file's folder.
    std::string ResolvePath(const std::string& value) const;
};

// Decimal, or hexadecimal after "0x"; the whole text must be the number.
std::optional<long long> ParseBoardInteger(const std::string& text);
// on/off, yes/no, true/false, 1/0.
std::optional<bool> ParseBoardSwitch(const std::string& text);

// One kind of board behind the board library. Return values are the library's error codes.
class CBoardKind {
public:
    virtual ~CBoardKind() = default;
    // Opens and proves the device; the channel's proving reading calls this first. Opening an
    // open device succeeds at once.
    virtual int Open() = 0;
    virtual int AIn(int channel, int gain, std::uint16_t* value) = 0;
    // Timed scan; never blocks longer than ScanTimeout(count, *rate).
    virtual int AInScan(int lowChannel, int highChannel, long count, long* rate, int gain,
                        std::uint16_t* buffer, int options) = 0;
    // Answers for the board's type only: an analog input board. A kind with more to tell
    // overrides it.
    virtual int GetConfig(int item, int* value);
    virtual void Close() = 0;
    // What the last failure was about in the device's own words (the device and the system's
    // reason), added to the error code's text; empty when there is nothing to add.
    virtual std::string FailureDetail() const { return {}; }
    // The system's error number behind the last failure (EACCES, ENOENT...), so that the one
    // who set the board up can be told what to do; 0 when none is known.
    virtual int FailureErrno() const { return 0; }
    // The rate the device itself sampled the last successful scan at, when the kind resampled
    // the readings from it to the scan's rate; 0 when the readings are the device's own.
    virtual long DeviceRate() const { return 0; }
};

// Readings always arrive at the scan's rate. A device within this fraction of it is taken as
// keeping it; from any other rate the kind resamples its readings.
constexpr double kRateTolerance = 0.001;
bool RateKept(double deviceRate, double scanRate);

// The gain codes a board accepts.
constexpr int kMaxGainCode = 15;

// What a kind takes of a scan's arguments.
struct CScanLimits {
    int m_nChannels = 1;
    // A kind that maps the gain to a range of its own checks it there.
    bool m_bCheckGain = true;
    long m_nMaxRate = std::numeric_limits<long>::max();
};
// Checks a scan's arguments as every kind reports them, first failure first: channels, gain,
// count, buffers, rate. kNoErrors when they all hold.
int CheckScanArguments(const CScanLimits& limits, int lowChannel, int highChannel, long count,
                       const long* rate, int gain, const void* buffer);

// The longest a scan of count readings at rate may take: twice its own length and a second for
// the device to start.
std::chrono::milliseconds ScanTimeout(long count, long rate);

// A device of a kind present on this machine.
struct CInputDevice {
    std::string m_strDevice;       // as the Device key names it
    std::string m_strDescription;  // driver, board name
};

struct CBoardKindEntry {
    const char* m_pszName;  // the value of Kind
    // Makes the board of a section without touching the device. On a fault in the section it
    // returns null and sets problem to a text naming the file and line.
    std::unique_ptr<CBoardKind> (*m_pfnCreate)(const CBoardSection& section, std::string& problem);
    // The devices of this kind present on this machine; null for kinds without devices.
    std::vector<CInputDevice> (*m_pfnList)();
    // Its calls reach a driver or plugin, which can block inside its own code: the library runs
    // each under a deadline (CDeadlineBoard).
    bool m_bDevice;
};

// Every kind this build knows, "simulated" first.
const std::vector<CBoardKindEntry>& BoardKinds();
const CBoardKindEntry* FindBoardKind(const std::string& name);

}  // namespace zv
