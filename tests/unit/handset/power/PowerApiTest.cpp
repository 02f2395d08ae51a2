// The seam's power calls on a whole handset: they reach the power manager
// with the calling process's own handles, an armed fault fails them before
// they change anything, and a process's requests go when it ends.
#include <gtest/gtest.h>

#include <string>

#include "faults/Faults.h"
#include "power/PowerManager.h"
#include "support/HandsetFixture.h"

namespace {

using qvtest::HandsetFixture;

class PowerApiTest : public HandsetFixture {
protected:
    // A read queue as the power-event thread makes it; the controller's own.
    HANDLE NewQueue() {
        MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), MSGQUEUE_NOPRECOMMIT, 4, 536, TRUE};
        return CreateMsgQueue(nullptr, &options);
    }
    size_t Records(HANDLE queue) {
        size_t count = 0;
        BYTE buffer[536];
        DWORD read = 0, flags = 0;
        while (ReadMsgQueue(queue, buffer, sizeof buffer, &read, 0, &flags)) ++count;
        return count;
    }
};

TEST_F(PowerApiTest, RequestsAreHandlesOfTheCallerAndStopClosesThem) {
    HANDLE queue = NewQueue();
    HANDLE request = RequestPowerNotifications(queue, PBT_TRANSITION);
    ASSERT_NE(request, nullptr);
    hs.power().Transition(POWER_STATE_IDLE, u"useridle");
    EXPECT_EQ(Records(queue), 1u);
    // The request's handle waits for nothing, and stopping closes it.
    EXPECT_EQ(WaitForSingleObject(request, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(StopPowerNotifications(request), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(CloseHandle(request));
    // Not a queue, or no handle at all.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(RequestPowerNotifications(event, PBT_TRANSITION), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RequestPowerNotifications(reinterpret_cast<HANDLE>(0x4321), PBT_TRANSITION), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(PowerApiTest, AnArmedFaultFailsTheCallBeforeItChangesAnything) {
    HANDLE queue = NewQueue();
    hs.faults().Arm("RequestPowerNotifications", 1);
    EXPECT_EQ(RequestPowerNotifications(queue, PBT_TRANSITION), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(hs.power().RequestCount(), 0u);
    HANDLE request = RequestPowerNotifications(queue, PBT_TRANSITION);
    hs.faults().Arm("StopPowerNotifications", 1);
    EXPECT_EQ(StopPowerNotifications(request), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(hs.power().RequestCount(), 1u);
    hs.faults().Arm("SystemIdleTimerReset", 1);
    SystemIdleTimerReset();
    EXPECT_EQ(hs.power().IdleTimerResets(), 0u);

    hs.power().Transition(POWER_STATE_IDLE, u"useridle");
    DWORD failed = 0;
    hs.faults().Arm("SetSystemPowerState", 1);
    RunProcess([&failed](LPWSTR) {
        failed = SetSystemPowerState(nullptr, POWER_STATE_ON, POWER_FORCE);
        return 0;
    });
    EXPECT_EQ(failed, static_cast<DWORD>(ERROR_GEN_FAILURE));
    EXPECT_EQ(hs.power().StateFlags(), static_cast<DWORD>(POWER_STATE_IDLE));
    for (const auto& line : lines) EXPECT_FALSE(line.ends_with(" wake")) << line;
}

TEST_F(PowerApiTest, ARequestGoesWithItsProcess) {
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
