// The handset's power manager on its own: the POWER_BROADCAST records it
// writes into the queues that asked for transitions, the requests' handles,
// and the wake the service causes with SetSystemPowerState.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "power/PowerManager.h"
#include "unit/handset/power/FakePowerHost.h"

namespace {

using handset::PowerManager;
using handset::testing::FakePowerHost;

// Acts as the processes that ask a PowerManager for notifications. A test makes queues in the fake
// host, registers them with RequestNotifications, causes a Transition and compares the drained
// bytes with those Record builds. host.currentPid decides who is calling, so it must be set before
// a request is made or stopped. Drain empties a queue, so each comparison covers only what was
// written since the last one.
class PowerManagerTest : public ::testing::Test {
protected:
    // Must stay above power, which is constructed from it and has to be destroyed first.
    FakePowerHost host;
    PowerManager power{host};
};

std::vector<BYTE> Record(DWORD message, DWORD flags, const std::u16string& name) {
    // The length is in bytes and includes the NUL: "on" gives (2 + 1) * 2 = 6, for a record of 18
    // bytes. The NUL itself comes from the zero-filled vector, as only the characters are copied.
    const DWORD length = static_cast<DWORD>((name.size() + 1) * 2);
    std::vector<BYTE> bytes(12 + length, 0);
    std::memcpy(bytes.data(), &message, 4);
    std::memcpy(bytes.data() + 4, &flags, 4);
    std::memcpy(bytes.data() + 8, &length, 4);
    std::memcpy(bytes.data() + 12, name.data(), name.size() * 2);
    return bytes;
}

TEST_F(PowerManagerTest, ATransitionIsOneRecordInEveryQueueThatAskedForTransitions) {
    HANDLE first = host.NewQueue();
    HANDLE second = host.NewQueue();
    HANDLE resumeOnly = host.NewQueue();
    ASSERT_NE(power.RequestNotifications(first, PBT_TRANSITION), nullptr);
    // POWER_NOTIFY_ALL includes transitions, so this queue gets the same records as the first; the
    // one asking for PBT_RESUME alone gets none.
    ASSERT_NE(power.RequestNotifications(second, POWER_NOTIFY_ALL), nullptr);
    ASSERT_NE(power.RequestNotifications(resumeOnly, PBT_RESUME), nullptr);
    power.Transition(POWER_STATE_IDLE, u"useridle");
    power.Transition(POWER_STATE_ON, u"on");
    const std::vector<std::vector<BYTE>> expected = {Record(PBT_TRANSITION, POWER_STATE_IDLE, u"useridle"),
                                                     Record(PBT_TRANSITION, POWER_STATE_ON, u"on")};
    EXPECT_EQ(host.Drain(first), expected);
    EXPECT_EQ(host.Drain(second), expected);
    EXPECT_TRUE(host.Drain(resumeOnly).empty());
    EXPECT_EQ(power.StateFlags(), POWER_STATE_ON);
}

TEST_F(PowerManagerTest, RequestsAreHandlesOfTheirOwnAndStopEndsThem) {
    HANDLE queue = host.NewQueue();
    HANDLE request = power.RequestNotifications(queue, PBT_TRANSITION);
    ASSERT_NE(request, nullptr);
    EXPECT_NE(request, queue);
    EXPECT_EQ(host.lastError, static_cast<DWORD>(ERROR_SUCCESS));
    // Only the process that asked can stop it.
    host.currentPid = 0x42;
    // A refused stop leaves the request in place, since the owner's stop below still succeeds.
    EXPECT_EQ(power.StopNotifications(request), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    host.currentPid = 0x41;
    EXPECT_EQ(power.StopNotifications(request), static_cast<DWORD>(ERROR_SUCCESS));
    // One entry after two stops: the refused stop closed nothing.
    EXPECT_EQ(host.closed, std::vector<HANDLE>{request});
    EXPECT_EQ(power.StopNotifications(request), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    power.Transition(POWER_STATE_UNATTENDED, u"unattended");
    EXPECT_TRUE(host.Drain(queue).empty());

    // Not a queue, no handle at all, or nothing asked for: refused with the reason.
    HANDLE event = reinterpret_cast<HANDLE>(0x4320);
    host.otherHandles.insert(event);
    // The third row has both an unknown handle and no flags and still reports the handle, so the
    // handle is checked before the flags.
    const struct {
        HANDLE handle;
        DWORD flags;
        DWORD error;
    } refused[] = {
        {event, PBT_TRANSITION, ERROR_INVALID_PARAMETER},
        {reinterpret_cast<HANDLE>(0x4321), PBT_TRANSITION, ERROR_INVALID_HANDLE},
        {reinterpret_cast<HANDLE>(0x4321), 0, ERROR_INVALID_HANDLE},
        {queue, 0, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : refused) {
        host.lastError = 0;
        EXPECT_EQ(power.RequestNotifications(c.handle, c.flags), nullptr);
        EXPECT_EQ(host.lastError, c.error);
    }
    // RequestCount is what is active now; RequestsGranted is a running total that stopping does
    // not lower and refusals do not raise.
    EXPECT_EQ(power.RequestCount(), 0u);
    EXPECT_EQ(power.RequestsGranted(), 1u);
}

TEST_F(PowerManagerTest, AQueueThatIsClosedOrFullMissesTheRecord) {
    HANDLE small = host.NewQueue(1);
    HANDLE closed = host.NewQueue();
    // 12 bytes hold just the three leading fields; the "useridle" record needs 12 + 18 = 30.
    HANDLE narrow = host.NewQueue(4, 12);  // a record with its name does not fit
    power.RequestNotifications(small, PBT_TRANSITION);
    power.RequestNotifications(closed, PBT_TRANSITION);
    power.RequestNotifications(narrow, PBT_TRANSITION);
    // With no reader left the queue counts as closed, although the manager still has the request.
    host.queues[closed]->readers = 0;
    power.Transition(POWER_STATE_IDLE, u"useridle");
    power.Transition(POWER_STATE_ON, u"on");
    // The full queue keeps its older record and the newer one is dropped.
    EXPECT_EQ(host.Drain(small), std::vector<std::vector<BYTE>>{Record(PBT_TRANSITION, POWER_STATE_IDLE, u"useridle")});
    EXPECT_TRUE(host.Drain(closed).empty());
    EXPECT_TRUE(host.Drain(narrow).empty());
}

TEST_F(PowerManagerTest, TheServiceWakesTheDeviceWithOnAndForce) {
    HANDLE queue = host.NewQueue();
    power.RequestNotifications(queue, PBT_TRANSITION);
    power.Transition(POWER_STATE_IDLE, u"useridle");
    // Throws away the idle record, so the check below sees only what the wake writes.
    host.Drain(queue);
    // The state can be given by flags with a null name, or by name with zero flags as in the next
    // call. An unknown name and a call with neither fail with different errors.
    EXPECT_EQ(power.SetSystemPowerState(nullptr, POWER_STATE_ON, POWER_FORCE), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(power.SetSystemPowerState(u"on", 0, 0), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(power.SetSystemPowerState(u"sleepy", 0, 0), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(power.SetSystemPowerState(nullptr, 0, 0), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    power.SystemIdleTimerReset();
    power.SystemIdleTimerReset();
    // The second successful call finds the device already on and prints no second line. The
    // Transition call above prints none either.
    EXPECT_EQ(host.events, std::vector<std::string>{"wake"});
    // Only the move out of the idle state is a transition.
    EXPECT_EQ(host.Drain(queue), std::vector<std::vector<BYTE>>{Record(PBT_TRANSITION, POWER_STATE_ON, u"on")});
    EXPECT_EQ(power.IdleTimerResets(), 2u);
}

TEST_F(PowerManagerTest, ARequestGoesWithItsProcess) {
    HANDLE kept = host.NewQueue();
    HANDLE lost = host.NewQueue();
    power.RequestNotifications(kept, PBT_TRANSITION);
    // From here the requests belong to another process, which is the one that ends below.
    host.currentPid = 0x42;
    power.RequestNotifications(lost, PBT_TRANSITION);
    power.OnProcessEnd(0x42);
    // The ended process's request still counts as granted, but only the other one is active and
    // receives the record.
    EXPECT_EQ(power.RequestsGranted(), 2u);
    EXPECT_EQ(power.RequestCount(), 1u);
    power.Transition(POWER_STATE_IDLE, u"useridle");
    EXPECT_EQ(host.Drain(kept).size(), 1u);
    EXPECT_TRUE(host.Drain(lost).empty());
}

}  // namespace
