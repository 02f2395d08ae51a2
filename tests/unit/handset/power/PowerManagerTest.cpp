// The handset's power manager: the POWER_BROADCAST records it writes into
// the queues that asked for transitions, the requests' handles, and the wake
// the service causes with SetSystemPowerState.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "faults/Faults.h"
#include "power/PowerManager.h"
#include "support/HandsetFixture.h"

namespace {

using qvtest::HandsetFixture;

class PowerManagerTest : public HandsetFixture {
protected:
    // A read queue as the power-event thread makes it; the controller's own.
    HANDLE NewQueue(DWORD maxMessages = 4) {
        MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), MSGQUEUE_NOPRECOMMIT, maxMessages, 536, TRUE};
        return CreateMsgQueue(nullptr, &options);
    }
    // Every record waiting in the queue.
    std::vector<std::vector<BYTE>> Drain(HANDLE queue) {
        std::vector<std::vector<BYTE>> records;
        BYTE buffer[536];
        DWORD read = 0, flags = 0;
        while (ReadMsgQueue(queue, buffer, sizeof buffer, &read, 0, &flags)) records.emplace_back(buffer, buffer + read);
        return records;
    }
};

std::vector<BYTE> Record(DWORD message, DWORD flags, const std::u16string& name) {
    const DWORD length = static_cast<DWORD>((name.size() + 1) * 2);
    std::vector<BYTE> bytes(12 + length, 0);
    std::memcpy(bytes.data(), &message, 4);
    std::memcpy(bytes.data() + 4, &flags, 4);
    std::memcpy(bytes.data() + 8, &length, 4);
    std::memcpy(bytes.data() + 12, name.data(), name.size() * 2);
    return bytes;
}

TEST_F(PowerManagerTest, ATransitionIsOneRecordInEveryQueueThatAskedForTransitions) {
    HANDLE first = NewQueue();
    HANDLE second = NewQueue();
    HANDLE resumeOnly = NewQueue();
    ASSERT_NE(RequestPowerNotifications(first, PBT_TRANSITION), nullptr);
    ASSERT_NE(RequestPowerNotifications(second, POWER_NOTIFY_ALL), nullptr);
    ASSERT_NE(RequestPowerNotifications(resumeOnly, PBT_RESUME), nullptr);
    hs.power().Transition(POWER_STATE_IDLE, u"useridle");
    hs.power().Transition(POWER_STATE_ON, u"on");
    const std::vector<std::vector<BYTE>> expected = {Record(PBT_TRANSITION, POWER_STATE_IDLE, u"useridle"),
                                                     Record(PBT_TRANSITION, POWER_STATE_ON, u"on")};
    EXPECT_EQ(Drain(first), expected);
    EXPECT_EQ(Drain(second), expected);
    EXPECT_TRUE(Drain(resumeOnly).empty());
    EXPECT_EQ(hs.power().StateFlags(), POWER_STATE_ON);
}

TEST_F(PowerManagerTest, RequestsAreHandlesOfTheirOwnAndStopEndsThem) {
    HANDLE queue = NewQueue();
    HANDLE request = RequestPowerNotifications(queue, PBT_TRANSITION);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(StopPowerNotifications(request), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(StopPowerNotifications(request), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    hs.power().Transition(POWER_STATE_UNATTENDED, u"unattended");
    EXPECT_TRUE(Drain(queue).empty());
    // Not a queue, or no handle at all.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(RequestPowerNotifications(event, PBT_TRANSITION), nullptr);
    EXPECT_EQ(RequestPowerNotifications(reinterpret_cast<HANDLE>(0x4321), PBT_TRANSITION), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    hs.faults().Arm("RequestPowerNotifications", 1);
    EXPECT_EQ(RequestPowerNotifications(queue, PBT_TRANSITION), nullptr);
    EXPECT_EQ(hs.power().RequestCount(), 0u);
}

TEST_F(PowerManagerTest, AQueueThatIsClosedOrFullMissesTheRecord) {
    HANDLE small = NewQueue(1);
    HANDLE closed = NewQueue();
    RequestPowerNotifications(small, PBT_TRANSITION);
    RequestPowerNotifications(closed, PBT_TRANSITION);
    CloseMsgQueue(closed);
    hs.power().Transition(POWER_STATE_IDLE, u"useridle");
    hs.power().Transition(POWER_STATE_ON, u"on");
    EXPECT_EQ(Drain(small), std::vector<std::vector<BYTE>>{Record(PBT_TRANSITION, POWER_STATE_IDLE, u"useridle")});
}

TEST_F(PowerManagerTest, TheServiceWakesTheDeviceWithOnAndForce) {
    struct {
        DWORD wake, plain, unknown, failed;
    } r{};
    HANDLE queue = NewQueue();
    RequestPowerNotifications(queue, PBT_TRANSITION);
    hs.power().Transition(POWER_STATE_IDLE, u"useridle");
    Drain(queue);
    RunProcess([&r](LPWSTR) {
        r.wake = SetSystemPowerState(nullptr, POWER_STATE_ON, POWER_FORCE);
        r.plain = SetSystemPowerState(u"on", 0, 0);
        r.unknown = SetSystemPowerState(u"sleepy", 0, 0);
        SystemIdleTimerReset();
        SystemIdleTimerReset();
        return 0;
    });
    EXPECT_EQ(r.wake, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(r.plain, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_NE(r.unknown, static_cast<DWORD>(ERROR_SUCCESS));
    size_t wakes = 0;
    for (const auto& line : lines)
        if (line == "@ 2026-01-05 09:00:00 wake") ++wakes;
    EXPECT_EQ(wakes, 1u);
    // Only the move out of the idle state is a transition.
    EXPECT_EQ(Drain(queue), std::vector<std::vector<BYTE>>{Record(PBT_TRANSITION, POWER_STATE_ON, u"on")});
    EXPECT_EQ(hs.power().IdleTimerResets(), 2u);
    hs.faults().Arm("SetSystemPowerState", 1);
    RunProcess([&r](LPWSTR) {
        r.failed = SetSystemPowerState(nullptr, POWER_STATE_ON, POWER_FORCE);
        return 0;
    });
    EXPECT_NE(r.failed, static_cast<DWORD>(ERROR_SUCCESS));
    wakes = 0;
    for (const auto& line : lines)
        if (line.ends_with(" wake")) ++wakes;
    EXPECT_EQ(wakes, 1u);
}

TEST_F(PowerManagerTest, ARequestGoesWithItsProcess) {
    RunProcess([](LPWSTR) {
        MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), 0, 4, 536, TRUE};
        RequestPowerNotifications(CreateMsgQueue(nullptr, &options), PBT_TRANSITION);
        return 0;
    });
    EXPECT_EQ(hs.power().RequestsGranted(), 1u);
    EXPECT_EQ(hs.power().RequestCount(), 0u);
    hs.power().Transition(POWER_STATE_IDLE, u"useridle");  // nothing left to write to
}

}  // namespace
