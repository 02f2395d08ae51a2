// The kernel's waitable objects: mutexes, events, point-to-point message queues,
// and the common base that threads and processes share. Every object is
// reached through handles in a process's handle table; a named object lives as
// long as its last handle.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/Platform.h"

namespace handset {

class SimThread;

class KernelObject {
public:
    enum class Kind { Mutex, Event, Thread, Process, MsgQueue, Device, Other };

    explicit KernelObject(Kind kind) : m_kind(kind) {}
    virtual ~KernelObject() = default;

    Kind kind() const { return m_kind; }
    // Whether a wait by this thread would be satisfied now.
    virtual bool IsSignalledFor(const SimThread* waiter) const = 0;
    // Called once a wait by this thread was satisfied (takes a mutex, resets an auto event).
    virtual void OnWaitSatisfied(SimThread* /*waiter*/) {}

    std::u16string name;

private:
    Kind m_kind;
};

class MutexObject : public KernelObject {
public:
    MutexObject() : KernelObject(Kind::Mutex) {}
    bool IsSignalledFor(const SimThread* waiter) const override;
    void OnWaitSatisfied(SimThread* waiter) override;

    DWORD ownerThreadId = 0;
    DWORD recursion = 0;
    bool abandoned = false;
};

class EventObject : public KernelObject {
public:
    EventObject(bool manual, bool initial) : KernelObject(Kind::Event), manualReset(manual), signalled(initial) {}
    bool IsSignalledFor(const SimThread*) const override { return signalled; }
    void OnWaitSatisfied(SimThread*) override {
        if (!manualReset) signalled = false;
    }

    bool manualReset;
    bool signalled;
};

// The shared store behind the ends of one point-to-point queue.
struct MsgQueueBuffer {
    std::deque<std::vector<BYTE>> records;
    DWORD maxMessages = 0;  // 0: no limit
    DWORD maxMessageSize = 0;
    bool allowBroken = false;
    int readers = 0;
    int writers = 0;
};

class MsgQueueObject : public KernelObject {
public:
    MsgQueueObject(std::shared_ptr<MsgQueueBuffer> buf, bool read);
    ~MsgQueueObject() override;
    bool IsSignalledFor(const SimThread*) const override;

    std::shared_ptr<MsgQueueBuffer> buffer;
    bool readAccess;
};

}  // namespace handset
