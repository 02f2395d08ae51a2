// A stream device of the handset ("FMR1:", ...): what CreateFileW opens by
// name and DeviceIoControl talks to. Each open handle is a DeviceObject in the
// caller's handle table; the device behind it is shared by every handle and
// keeps its state when they close.
#pragma once

#include <memory>

#include "kernel/KernelObjects.h"

namespace handset {

class StreamDevice {
public:
    virtual ~StreamDevice() = default;
    // One control request. The result is DeviceIoControl's; *bytesReturned
    // (which may be null) is the driver's to set or to leave as it is.
    virtual BOOL IoControl(DWORD code, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer, DWORD outSize,
                           DWORD* bytesReturned) = 0;
};

// An open handle to a stream device.
class DeviceObject : public KernelObject {
public:
    explicit DeviceObject(std::shared_ptr<StreamDevice> dev) : KernelObject(Kind::Device), device(std::move(dev)) {}
    bool IsSignalledFor(const SimThread*) const override { return false; }

    std::shared_ptr<StreamDevice> device;
};

}  // namespace handset
