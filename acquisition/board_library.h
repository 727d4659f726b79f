// The board library: the operations both programs use to reach data-acquisition boards. Every
// operation returns 0 on success or one of the error codes below. The board configuration file
// says what kind of board sits at each number (board_kind.h); with no file board 0 is simulated.
#pragma once

#include <cstdint>

namespace zv {

// Error codes and their texts (cbGetErrMsg).
enum {
    kNoErrors = 0,
    kErrBadBoard = 1,       // no board installed at that number, or a number outside 0..9
    kErrNoAnalogInput = 2,  // the board has no analog input
    kErrBadChannel = 3,     // analog input channel outside the board's channels
    kErrBadGain = 4,        // gain code outside 0..15
    kErrBadCount = 5,       // number of readings below 1
    kErrBadRate = 6,        // rate below 1 or above the board's fastest rate
    kErrNullPointer = 7,    // a pointer argument was null
    kErrBadConfigType = 8,  // cbGetConfig information type other than board information
    kErrBadConfigItem = 9,  // configuration item not set for the board
    kErrBadRevision = 10,   // declared revision newer than this library
    kErrOverrun = 11,       // readings were lost during a scan
    kErrRecording = 12,     // the recording a board plays cannot be read
    kErrConfigFile = 13,    // the board configuration file is not valid
    kErrBadErrorCode = 14,  // cbGetErrMsg was asked about an unknown code
    kErrBadPort = 15,       // port number outside 0..65535
    kErrPortLog = 16,       // the port log file cannot be written
    kErrNoDevice = 17,      // the device a board names is not present
    kErrDeviceBusy = 18,    // another program holds the device
    kErrDeviceGone = 19,    // the device stopped answering or went away during use
    kErrScanTimeout = 20,   // a scan did not complete within its timeout
    kErrDeviceFailed = 21,  // the device refused a request for another reason
    kErrNoAnswer = 22,      // a call on the device did not return within its deadline
};

// cbGetConfig information type for board information.
constexpr int kBoardInfo = 2;
// cbGetConfig items.
constexpr int kItemBaseAddress = 0;
constexpr int kItemBoardType = 1;

// The revision this library implements; cbDeclareRevision refuses newer ones.
constexpr float kLibraryRevision = 6.51f;
// Size of the text buffer cbGetErrMsg fills, terminator included.
constexpr int kErrMsgLength = 256;

// Sets how the library reports errors. This library never prints and never ends the process,
// whatever is asked: every failure comes back as a return code.
int cbErrHandling(int reporting, int handling);
// Declares the library revision the caller was built against.
int cbDeclareRevision(float* revision);
// Takes one reading from an analog input channel.
int cbAIn(int board, int channel, int gain, std::uint16_t* value);
// Scans count readings of channels low..high in time order into buffer; returns when the scan
// is complete, or fails once the scan has taken longer than ScanTimeout(count, *rate). *rate is the
// requested readings per second; the rate the board achieved is written back.
int cbAInScan(int board, int lowChannel, int highChannel, long count, long* rate, int gain,
              std::uint16_t* buffer, int options);
// The rate the device of a board sampled its last successful scan at, when the board resampled
// the readings from it to the scan's rate; 0 when they are the device's own or before any scan.
// Beyond the board operations proper: it lets the channel say that its readings were resampled.
long BoardDeviceRate(int board);
// The text of an error code without any device's words; null for an unknown code.
const char* BoardErrorMessage(int errorCode);
// Copies the message of an error code into text (kErrMsgLength bytes). Fails for an unknown code.
int cbGetErrMsg(int errorCode, char* text);
// Reads one configuration item of a board.
int cbGetConfig(int infoType, int board, int device, int item, int* value);
// Writes one byte to a board's port.
int cbOutByte(int board, int port, std::uint16_t value);

}  // namespace zv
