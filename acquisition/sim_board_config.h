// The board configuration: which simulated boards sit at numbers 0 to 9, what they report and
// play, and which faults they inject. Read from an INI file (see README, "Board configuration").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "board_kind.h"
#include "signal_model.h"

namespace zv {

constexpr int kBoardCount = 10;
// Board types (configuration item 1). The two serial types are the ones portmode handles.
constexpr int kBoardTypeNone = 0;
constexpr int kBoardTypeAnalog = 0x0100;
constexpr int kBoardTypeSerial5001 = 0x5001;
constexpr int kBoardTypeSerial4004 = 0x4004;

// The largest board configuration file read; a real one is a few hundred bytes.
constexpr std::size_t kMaxBoardFileBytes = 1 << 20;

// Environment variable naming the board configuration file.
constexpr const char* kBoardConfigVariable = "ZEVODU_BOARDS";

struct CSimBoardConfig {
    bool m_bInstalled = false;
    std::string m_strKind = "simulated";  // the kind of board (key Kind)
    CBoardSection m_section;              // the section as written; empty for made-up boards
    // The recording the board plays: a simulated board's Recording, a recording board's File.
    std::string m_strRecording;
    // The rest describes a simulated board.
    // Configuration items by number; 0 is the base address, 1 the board type.
    std::map<int, int> m_items;
    bool m_bAnalogInput = false;
    int m_nChannels = 8;
    long m_nMaxRate = 250000;
    SignalKind m_signal = SignalKind::quiet;
    std::uint64_t m_nSeed = 1;
    bool m_bPacing = true;        // a scan of n readings takes n / rate seconds
    int m_nOpenError = 0;         // returned by every cbAIn
    int m_nScanError = 0;         // returned by scans ...
    long m_nScanErrorFrom = 1;    // ... from this scan on (the first scan is 1) ...
    long m_nScanErrorCount = 0;   // ... for this many scans; 0: it never recovers
    int m_nConfigError = 0;       // returned by cbGetConfig ...
    int m_nConfigErrorItem = -1;  // ... for this item only; -1: for every item
};

struct CSimLibraryConfig {
    std::string m_strSource;   // the file read; empty for the built-in configuration
    std::string m_strProblem;  // why the file cannot be used; empty when it can
    int m_nRevisionError = 0;  // returned by cbDeclareRevision
    std::string m_strPortLog;  // where cbOutByte writes are recorded; empty: nowhere
    std::array<CSimBoardConfig, kBoardCount> m_boards;

    // With no file: board 0 is an analog input board playing a quiet tank.
    static CSimLibraryConfig BuiltIn();
    // Parses the text of a configuration file; relative paths in it are taken from folder.
    // A fault in the text leaves everything unconfigured and names the line in m_strProblem.
    static CSimLibraryConfig Parse(const std::string& text, const std::string& source,
                                   const std::string& folder);
    // Reads and parses a file; a file that cannot be read is a problem too.
    static CSimLibraryConfig Load(const std::string& path);
};

// Makes the board of a finished section; its Kind (simulated when absent) decides what the keys
// mean. A fault sets problem, naming the file and line, and returns false.
bool ParseBoardSection(const CBoardSection& section, CSimBoardConfig& board, std::string& problem);

// Reads the keys of a simulated board's section into config (Kind is the caller's). A fault sets
// problem, naming the file and line, and returns false.
bool ParseSimulatedSection(const CBoardSection& section, CSimBoardConfig& config,
                           std::string& problem);

// $XDG_CONFIG_HOME/Tenvik/boards.ini (XDG_CONFIG_HOME defaulting to ~/.config); empty when
// neither variable gives a folder.
std::string DefaultBoardConfigPath();

}  // namespace zv
