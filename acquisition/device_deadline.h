// Every call on a device under a deadline. A driver or an ALSA plugin can block inside its own
// code (a file plugin reading a FIFO whose writer is silent blocks in open or read whatever mode
// the program asks for), so each call runs on a thread of its own and the caller waits only until
// the call's deadline. A call that misses it is left to finish on its own; until it does, the
// board refuses at once, so a stalled device costs its caller one deadline, not one per call.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "board_kind.h"

namespace zv {

struct CDeviceDeadlines {
    // Opening, a single reading, a configuration item, closing.
    std::chrono::milliseconds m_call{3000};
    // A scan is allowed its own timeout (ScanTimeout) and this much more, for opening and
    // setting up the device first.
    std::chrono::milliseconds m_scanExtra{2000};
};

class CDeadlineBoard : public CBoardKind {
public:
    explicit CDeadlineBoard(std::unique_ptr<CBoardKind> device, CDeviceDeadlines deadlines = {});
    ~CDeadlineBoard() override;
    CDeadlineBoard(const CDeadlineBoard&) = delete;
    CDeadlineBoard& operator=(const CDeadlineBoard&) = delete;

    int Open() override;
    int AIn(int channel, int gain, std::uint16_t* value) override;
    int AInScan(int lowChannel, int highChannel, long count, long* rate, int gain,
                std::uint16_t* buffer, int options) override;
    int GetConfig(int item, int* value) override;
    void Close() override;
    std::string FailureDetail() const override;
    int FailureErrno() const override;
    long DeviceRate() const override;

    // A call is still running past its deadline.
    bool Stalled() const;

private:
    struct CCall;
    int Run(std::chrono::milliseconds deadline, const char* what,
            std::function<int(CBoardKind&, CCall&)> task, CCall*& finished);
    bool StillStalled();

    std::shared_ptr<CBoardKind> m_pDevice;
    CDeviceDeadlines m_deadlines;
    std::shared_ptr<CCall> m_pStalled;  // the call that missed its deadline
    std::shared_ptr<CCall> m_pLast;     // the last call that finished in time
    std::string m_strDetail;            // the board's own words on its last refusal
};

}  // namespace zv
