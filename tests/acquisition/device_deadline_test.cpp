// Device calls under a deadline: a device that blocks inside its own code costs one deadline,
// then the board refuses at once until the device answers again.
#include "acquisition/device_deadline.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/board_library.h"

namespace zv {
namespace {

using namespace std::chrono_literals;

// A device whose calls wait at a gate the test opens.
struct CGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
    int closes = 0;
    int calls = 0;

    void Pass() {
        std::unique_lock<std::mutex> lock(mutex);
        ++calls;
        opened.wait(lock, [this] { return open; });
    }
    void Set(bool value) {
        std::lock_guard<std::mutex> lock(mutex);
        open = value;
        opened.notify_all();
    }
};

class CGatedDevice : public CBoardKind {
public:
    explicit CGatedDevice(std::shared_ptr<CGate> gate) : m_gate(std::move(gate)) {}
    int Open() override {
        m_gate->Pass();
        return kNoErrors;
    }
    int AIn(int channel, int, std::uint16_t* value) override {
        m_gate->Pass();
        *value = static_cast<std::uint16_t>(100 + channel);
        return channel == 9 ? kErrBadChannel : kNoErrors;
    }
    int AInScan(int, int, long count, long* rate, int, std::uint16_t* buffer, int) override {
        m_gate->Pass();
        for (long i = 0; i < count; ++i) {
            buffer[i] = static_cast<std::uint16_t>(i);
        }
        *rate -= 1;
        return kNoErrors;
    }
    int GetConfig(int, int* value) override {
        m_gate->Pass();
        *value = 7;
        return kNoErrors;
    }
    void Close() override {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        ++m_gate->closes;
    }
    std::string FailureDetail() const override { return "(the device's own words)"; }
    long DeviceRate() const override { return 96000; }

private:
    std::shared_ptr<CGate> m_gate;
};

// Waits for a call left behind to reach a state; a fault fails the test instead of hanging it.
template <typename Predicate>
bool WithinSeconds(Predicate reached) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!reached()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class DeviceDeadlineTest : public ::testing::Test {
protected:
    std::shared_ptr<CGate> m_gate = std::make_shared<CGate>();
    std::unique_ptr<CDeadlineBoard> m_board = std::make_unique<CDeadlineBoard>(
        std::make_unique<CGatedDevice>(m_gate), CDeviceDeadlines{50ms, 50ms});
};

TEST_F(DeviceDeadlineTest, CallsInTimeGiveTheDevicesAnswers) {
    std::uint16_t value = 0;
    EXPECT_EQ(m_board->AIn(2, 3, &value), kNoErrors);
    EXPECT_EQ(value, 102);
    EXPECT_EQ(m_board->AIn(9, 3, &value), kErrBadChannel);
    EXPECT_EQ(m_board->FailureDetail(), "(the device's own words)");

    std::vector<std::uint16_t> readings(5, 0xFFFF);
    long rate = 1000;
    EXPECT_EQ(m_board->AInScan(0, 0, 5, &rate, 3, readings.data(), 0), kNoErrors);
    EXPECT_EQ(readings, (std::vector<std::uint16_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(rate, 999);
    EXPECT_EQ(m_board->DeviceRate(), 96000);
    int item = 0;
    EXPECT_EQ(m_board->GetConfig(1, &item), kNoErrors);
    EXPECT_EQ(item, 7);
}

TEST_F(DeviceDeadlineTest, StalledDeviceIsRefusedAtOnceUntilItAnswers) {
    m_gate->Set(false);
    std::vector<std::uint16_t> readings(4, 0xFFFF);
    long rate = 1000;
    EXPECT_EQ(m_board->AInScan(0, 0, 4, &rate, 3, readings.data(), 0), kErrNoAnswer);
    // The call left behind writes into its own memory, never into the caller's.
    EXPECT_EQ(readings, std::vector<std::uint16_t>(4, 0xFFFF));
    EXPECT_NE(m_board->FailureDetail().find("did not answer within"), std::string::npos)
        << m_board->FailureDetail();
    EXPECT_TRUE(m_board->Stalled());
    EXPECT_EQ(m_board->DeviceRate(), 0);

    // Refused without another call reaching the device.
    std::uint16_t value = 0;
    EXPECT_EQ(m_board->AIn(0, 3, &value), kErrNoAnswer);
    EXPECT_EQ(m_board->Open(), kErrNoAnswer);
    EXPECT_NE(m_board->FailureDetail().find("has not answered"), std::string::npos)
        << m_board->FailureDetail();
    m_board->Close();
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        EXPECT_EQ(m_gate->calls, 1);
        EXPECT_EQ(m_gate->closes, 0);  // never under the stalled call's feet
    }

    m_gate->Set(true);
    ASSERT_TRUE(WithinSeconds([this] { return !m_board->Stalled(); }));
    EXPECT_EQ(m_board->AIn(1, 3, &value), kNoErrors);
    EXPECT_EQ(value, 101);
}

// Let go while the call is still blocked, or after it ended but before the board noticed: the
// device is closed once either way.
TEST_F(DeviceDeadlineTest, BoardLetGoAfterAStallClosesTheDeviceOnce) {
    for (const bool endsFirst : {false, true}) {
        SCOPED_TRACE(endsFirst ? "the call ends first" : "the board is let go first");
        auto gate = std::make_shared<CGate>();
        auto board = std::make_unique<CDeadlineBoard>(std::make_unique<CGatedDevice>(gate),
                                                      CDeviceDeadlines{50ms, 50ms});
        gate->Set(false);
        EXPECT_EQ(board->Open(), kErrNoAnswer);
        if (endsFirst) {
            gate->Set(true);
            ASSERT_TRUE(WithinSeconds([&gate] {
                std::lock_guard<std::mutex> lock(gate->mutex);
                return gate->calls == 1;
            }));
            std::this_thread::sleep_for(20ms);  // the call's thread marks it done
        }
        board.reset();
        gate->Set(true);
        EXPECT_TRUE(WithinSeconds([&gate] {
            std::lock_guard<std::mutex> lock(gate->mutex);
            return gate->closes >= 1;
        }));
        std::this_thread::sleep_for(20ms);
        std::lock_guard<std::mutex> lock(gate->mutex);
        EXPECT_EQ(gate->closes, 1);
    }
}

}  // namespace
}  // namespace zv
