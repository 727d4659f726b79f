/*
 * Wraps another board so that each call runs on a thread of its own while the caller waits for it
 * at most a deadline. A call that finishes in time hands back its results through its CCall. A
 * call that misses the deadline is detached and kept as the stalled call, and every later call
 * fails with kErrNoAnswer without touching the device until that call is done. Caller and worker
 * share the device and the CCall, so a call left behind keeps them alive, and it closes the device
 * itself if the board was let go while it ran.
 */
#include "device_deadline.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "board_library.h"

namespace zv {

// What one call takes in and gives back. It belongs to the call's thread as much as to the
// caller, so that a call left behind writes into memory of its own.
struct CDeadlineBoard::CCall {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool closeWhenDone = false;  // the board was let go while the call ran
    int result = kNoErrors;
    std::string what;
    std::chrono::steady_clock::time_point started;
    // Outputs of AIn, GetConfig and AInScan land here and are copied to the caller only after the
    // call finished in time.
    std::uint16_t value = 0;
    int item = 0;
    long rate = 0;
    std::vector<std::uint16_t> readings;
};

namespace {

std::string Seconds(std::chrono::steady_clock::duration span) {
    // Truncated to tenths: 2345 ms is 23 tenths, shown as "2.3 s".
    const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(span).count() / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

}  // namespace

CDeadlineBoard::CDeadlineBoard(std::unique_ptr<CBoardKind> device, CDeviceDeadlines deadlines)
    : m_pDevice(std::move(device)), m_deadlines(deadlines) {}

CDeadlineBoard::~CDeadlineBoard() {
    // Decided under the call's lock: a call that ends after this closes the device itself, one
    // that has ended already leaves the closing to us.
    if (m_pStalled) {
        std::lock_guard<std::mutex> lock(m_pStalled->mutex);
        if (!m_pStalled->done) {
            // The worker sees this flag when it takes the lock and closes the device then, so the
            // board does not close it here.
            m_pStalled->closeWhenDone = true;
            return;
        }
    }
    Close();
}

// Unlike Stalled, this forgets a stalled call once it has ended, so the next call can reach the
// device again.
bool CDeadlineBoard::StillStalled() {
    if (!m_pStalled) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_pStalled->mutex);
    if (m_pStalled->done) {
        m_pStalled.reset();
        return false;
    }
    return true;
}

bool CDeadlineBoard::Stalled() const {
    if (!m_pStalled) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_pStalled->mutex);
    return !m_pStalled->done;
}

int CDeadlineBoard::Run(std::chrono::milliseconds deadline, const char* what,
                        std::function<int(CBoardKind&, CCall&)> task, CCall*& finished) {
    finished = nullptr;
    if (StillStalled()) {
        m_strDetail = "(the device has not answered for " +
                      Seconds(std::chrono::steady_clock::now() - m_pStalled->started) + ", since " +
                      m_pStalled->what + "; it is left alone until it answers)";
        return kErrNoAnswer;
    }
    m_strDetail.clear();
    auto call = std::make_shared<CCall>();
    call->what = what;
    call->started = std::chrono::steady_clock::now();
    // The worker holds its own copies of the device and the call, so both outlive this board if
    // the worker is detached.
    std::thread worker([device = m_pDevice, call, task = std::move(task)] {
        const int result = task(*device, *call);
        // done and closeWhenDone are handled under the same lock as the destructor's check, so
        // exactly one of the two sides closes the device.
        std::lock_guard<std::mutex> lock(call->mutex);
        call->result = result;
        call->done = true;
        if (call->closeWhenDone) {
            device->Close();
        }
        call->finished.notify_all();
    });
    std::unique_lock<std::mutex> lock(call->mutex);
    // The predicate also covers a worker that finished before the wait began.
    if (call->finished.wait_for(lock, deadline, [&call] { return call->done; })) {
        lock.unlock();
        worker.join();
        // Keeps the finished call alive, so that the pointer in finished stays valid after return.
        m_pLast = call;
        finished = call.get();
        return call->result;
    }
    lock.unlock();
    // A call that missed the deadline is never joined; its thread ends whenever the device
    // answers.
    worker.detach();
    m_pStalled = call;
    m_pLast.reset();
    m_strDetail = "(the device did not answer within " + Seconds(deadline) + " while " + what +
                  "; it is left alone until it answers)";
    return kErrNoAnswer;
}

int CDeadlineBoard::Open() {
    CCall* call = nullptr;
    return Run(
        m_deadlines.m_call, "opening", [](CBoardKind& device, CCall&) { return device.Open(); },
        call);
}

int CDeadlineBoard::AIn(int channel, int gain, std::uint16_t* value) {
    if (value == nullptr) {
        return kErrNullPointer;
    }
    CCall* call = nullptr;
    const int error = Run(
        m_deadlines.m_call, "taking a reading",
        [channel, gain](CBoardKind& device, CCall& c) {
            return device.AIn(channel, gain, &c.value);
        },
        call);
    // The reading is copied only when the call succeeded in time.
    if (error == kNoErrors && call != nullptr) {
        *value = call->value;
    }
    return error;
}

int CDeadlineBoard::AInScan(int lowChannel, int highChannel, long count, long* rate, int gain,
                            std::uint16_t* buffer, int options) {
    if (count < 1) {
        return kErrBadCount;
    }
    if (rate == nullptr || buffer == nullptr) {
        return kErrNullPointer;
    }
    const long asked = *rate;
    CCall* call = nullptr;
    // The scan's deadline grows with its length at the asked rate, plus a fixed margin.
    const int error = Run(
        ScanTimeout(count, asked) + m_deadlines.m_scanExtra, "scanning",
        [=](CBoardKind& device, CCall& c) {
            c.rate = asked;
            c.readings.resize(static_cast<std::size_t>(count));
            return device.AInScan(lowChannel, highChannel, count, &c.rate, gain, c.readings.data(),
                                  options);
        },
        call);
    // The rate is passed back whenever the call finished, even on failure, but readings only on
    // success.
    if (call != nullptr) {
        *rate = call->rate;
        if (error == kNoErrors) {
            std::copy(call->readings.begin(), call->readings.end(), buffer);
        }
    }
    return error;
}

int CDeadlineBoard::GetConfig(int item, int* value) {
    if (value == nullptr) {
        return kErrNullPointer;
    }
    CCall* call = nullptr;
    const int error = Run(
        m_deadlines.m_call, "reading its configuration",
        [item](CBoardKind& device, CCall& c) { return device.GetConfig(item, &c.item); }, call);
    if (error == kNoErrors && call != nullptr) {
        *value = call->item;
    }
    return error;
}

void CDeadlineBoard::Close() {
    // A device still busy with a call left behind is closed by that call when it ends.
    if (Stalled()) {
        return;
    }
    CCall* call = nullptr;
    Run(
        m_deadlines.m_call, "closing",
        [](CBoardKind& device, CCall&) {
            device.Close();
            return kNoErrors;
        },
        call);
}

std::string CDeadlineBoard::FailureDetail() const {
    // The wrapper's own detail comes first, and while a call still runs the device is not asked.
    if (!m_strDetail.empty() || Stalled()) {
        return m_strDetail;
    }
    return m_pDevice->FailureDetail();
}

int CDeadlineBoard::FailureErrno() const {
    // A failure of the wrapper's own has no system error behind it, so this gives 0.
    return !m_strDetail.empty() || Stalled() ? 0 : m_pDevice->FailureErrno();
}

long CDeadlineBoard::DeviceRate() const {
    return Stalled() ? 0 : m_pDevice->DeviceRate();
}

}  // namespace zv
