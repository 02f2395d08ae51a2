// The seam's stream-device calls, as the handset implements them: CreateFileW
// opens a device of the table by name (the handset has no file system of its
// own), DeviceIoControl hands one request to the device behind a handle.
//
// Faults: "CreateFileW" fails with INVALID_HANDLE_VALUE and
// ERROR_DEVICE_NOT_CONNECTED; "DeviceIoControl" fails with FALSE and
// ERROR_GEN_FAILURE, without reaching the device.
#include "Handset.h"
#include "devices/Devices.h"
#include "faults/CallFaults.h"
#include "faults/Faults.h"
#include "kernel/ProcessTable.h"
#include "kernel/PlatformCall.h"

using handset::CallFails;
using handset::Current;

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                          DWORD, HANDLE) {
    const handset::PlatformCall call;
    handset::ProcessTable& processes = Current().processes();
    if (CallFails("CreateFileW")) {
        processes.SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return INVALID_HANDLE_VALUE;
    }
    if (lpFileName == nullptr) {
        processes.SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::shared_ptr<handset::StreamDevice> device = Current().devices().FindStreamDevice(lpFileName);
    if (device == nullptr) {
        processes.SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (dwCreationDisposition != OPEN_EXISTING) {
        processes.SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    Current().devices().CountOpen(lpFileName);
    processes.SetLastError(ERROR_SUCCESS);
    return processes.AddHandle(*processes.CurrentProcess(), std::make_shared<handset::DeviceObject>(std::move(device)));
}

BOOL WINAPI DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuf, DWORD nInBufSize, LPVOID lpOutBuf,
                            DWORD nOutBufSize, LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped) {
    const handset::PlatformCall call;
    handset::ProcessTable& processes = Current().processes();
    if (CallFails("DeviceIoControl")) {
        processes.SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    std::shared_ptr<handset::KernelObject> object = processes.Lookup(hDevice);
    if (object == nullptr || object->kind() != handset::KernelObject::Kind::Device) {
        processes.SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (lpOverlapped != nullptr) {
        processes.SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    auto& device = static_cast<handset::DeviceObject&>(*object);
    return device.device->IoControl(dwIoControlCode, lpInBuf, nInBufSize, lpOutBuf, nOutBufSize, lpBytesReturned);
}
