// The fault switch: an armed call fails its next N calls with its usual error
// or the one it was armed with, and `new` makes the simulated processes'
// nothrow allocations fail while everyone else's go on.
#include <gtest/gtest.h>

#include <new>

#include "faults/Faults.h"
#include "support/HandsetFixture.h"

namespace {

using qvtest::HandsetFixture;

class FaultsTest : public HandsetFixture {};

TEST_F(FaultsTest, ArmedErrorReplacesTheUsualOneForExactlyTheArmedCalls) {
    hs.faults().Arm("CreateMutexW", 2, ERROR_ACCESS_DENIED);
    RunProcess([](LPWSTR) {
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"M"), nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        }
        EXPECT_NE(CreateMutexW(nullptr, FALSE, u"M"), nullptr);
        return 0;
    });
    // Armed again without an error: the call's own code is back.
    hs.faults().Arm("CreateMutexW", 1);
    RunProcess([](LPWSTR) {
        EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"M"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        return 0;
    });
}

TEST_F(FaultsTest, ACallArmedAfterOthersFailsOnlyThen) {
    hs.faults().Arm("RegistryGetDWORD", 1, std::nullopt, 2);
    RunProcess([](LPWSTR) {
        DWORD data = 0;
        HRESULT results[4];
        for (HRESULT& hr : results) hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System", u"None", &data);
        // Missing value: the usual failure, unlike the fault's E_FAIL.
        EXPECT_NE(results[0], E_FAIL);
        EXPECT_NE(results[1], E_FAIL);
        EXPECT_EQ(results[2], E_FAIL);
        EXPECT_NE(results[3], E_FAIL);
        return 0;
    });
}

TEST_F(FaultsTest, RegistryCallsReturnTheArmedCode) {
    hs.faults().Arm("RegQueryValueExW", 1, ERROR_FILE_NOT_FOUND);
    hs.faults().Arm("RegistryGetDWORD", 1, 0x8007000Eu);
    hs.faults().Arm("RegOpenKeyExW", 1);
    RunProcess([](LPWSTR) {
        DWORD type = 0, data = 0, size = sizeof data;
        EXPECT_EQ(RegQueryValueExW(HKEY_LOCAL_MACHINE, u"X", nullptr, &type, reinterpret_cast<BYTE*>(&data), &size),
                  ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", &data),
                  static_cast<HRESULT>(0x8007000Eu));
        HKEY key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System", 0, 0, &key), ERROR_ACCESS_DENIED);
        EXPECT_EQ(key, nullptr);
        return 0;
    });
}

TEST_F(FaultsTest, AllocationFaultsCountOnlySimulatedThreads) {
    hs.faults().Arm(handset::Faults::kAllocationName, 2);
    // The controller's own allocations are not counted.
    int* outside = new (std::nothrow) int(1);
    EXPECT_NE(outside, nullptr);
    delete outside;
    RunProcess([](LPWSTR) {
        int* first = new (std::nothrow) int(1);
        char* second = new (std::nothrow) char[16];
        int* third = new (std::nothrow) int(3);
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(second, nullptr);
        EXPECT_NE(third, nullptr);
        delete third;
        return 0;
    });
    // Two pass, then one fails.
    hs.faults().ArmAllocations(1, 2);
    RunProcess([](LPWSTR) {
        void* results[4];
        for (void*& result : results) result = new (std::nothrow) char[4];
        EXPECT_NE(results[0], nullptr);
        EXPECT_NE(results[1], nullptr);
        EXPECT_EQ(results[2], nullptr);
        EXPECT_NE(results[3], nullptr);
        for (void* result : results) delete[] static_cast<char*>(result);
        return 0;
    });
    hs.faults().ArmAllocations(1, 3);
    hs.faults().Arm(handset::Faults::kAllocationName, 0);  // disarmed
    RunProcess([](LPWSTR) {
        char* buffer = new (std::nothrow) char[8];
        EXPECT_NE(buffer, nullptr);
        delete[] buffer;
        return 0;
    });
}

}  // namespace
