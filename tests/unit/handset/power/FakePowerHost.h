// A stand-in for the rest of the handset, for the power manager's tests: a
// test makes the message queues the calling process holds, says which
// process calls, and reads back the event lines, last error, waits and the
// handles the manager made and closed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kernel/KernelObjects.h"
#include "power/PowerHost.h"

namespace handset::testing {

class FakePowerHost : public PowerHost {
public:
    void Event(const std::string& what) override { events.push_back(what); }
    DWORD CurrentProcessId() override { return currentPid; }
    void SetLastError(DWORD error) override { lastError = error; }
    void Sleep(DWORD ms) override { sleeps.push_back(ms); }
    DWORD FindMsgQueue(HANDLE hMsgQ, std::shared_ptr<MsgQueueBuffer>& queue) override {
        auto it = queues.find(hMsgQ);
        if (it != queues.end()) {
            queue = it->second;
            return ERROR_SUCCESS;
        }
        return otherHandles.count(hMsgQ) != 0 ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
    }
    HANDLE NewRequestHandle() override {
        m_nextHandle += 4;
        return reinterpret_cast<HANDLE>(m_nextHandle);
    }
    void CloseHandle(HANDLE handle) override { closed.push_back(handle); }

    // A queue of the calling process with one reader, as the power-event
    // thread makes it; its handle.
    HANDLE NewQueue(DWORD maxMessages = 4, DWORD maxMessageSize = 536) {
        auto buffer = std::make_shared<MsgQueueBuffer>();
        buffer->maxMessages = maxMessages;
        buffer->maxMessageSize = maxMessageSize;
        buffer->readers = 1;
        m_nextHandle += 4;
        HANDLE handle = reinterpret_cast<HANDLE>(m_nextHandle);
        queues[handle] = std::move(buffer);
        return handle;
    }
    // Every record waiting in the queue, taken out of it.
    std::vector<std::vector<BYTE>> Drain(HANDLE queue) {
        auto& records = queues.at(queue)->records;
        std::vector<std::vector<BYTE>> drained(records.begin(), records.end());
        records.clear();
        return drained;
    }

    DWORD currentPid = 0x41;
    std::map<HANDLE, std::shared_ptr<MsgQueueBuffer>> queues;
    std::set<HANDLE> otherHandles;  // handles that are not message queues

    std::vector<std::string> events;
    DWORD lastError = 0;
    std::vector<DWORD> sleeps;
    std::vector<HANDLE> closed;

private:
    uintptr_t m_nextHandle = 0x100;
};

}  // namespace handset::testing
