// Point-to-point message queues: a read end and write ends over one buffer of
// records. The handset's own services (the power manager) write into a
// queue's buffer directly.
#include <algorithm>
#include <cstring>

#include "Handset.h"
#include "faults/CallFaults.h"
#include "kernel/ProcessTable.h"
#include "kernel/Scheduler.h"
#include "kernel/PlatformCall.h"
#include "kernel/RaceAnnotations.h"

using handset::CallFails;
using handset::Current;
using handset::KernelObject;
using handset::MsgQueueObject;

namespace {

handset::ProcessTable& Processes() { return Current().processes(); }
handset::Scheduler& Scheduling() { return Current().scheduler(); }

// Leaves a reference in keep, so the queue outlives a wait even if another thread closes the
// handle meanwhile. A handle of another kind gives nullptr, which makes the cast below valid.
MsgQueueObject* LookupQueue(HANDLE h, std::shared_ptr<KernelObject>* keep) {
    *keep = Processes().Lookup(h);
    if (!*keep || (*keep)->kind() != KernelObject::Kind::MsgQueue) return nullptr;
    return static_cast<MsgQueueObject*>(keep->get());
}

// Turns a relative timeout into an absolute tick: at tick 1000, 50 ms gives 1050. INFINITE becomes
// the largest tick instead of being added as a number.
uint64_t DeadlineAfter(DWORD ms) { return ms == INFINITE ? UINT64_MAX : Scheduling().Tick() + ms; }

}  // namespace

HANDLE WINAPI CreateMsgQueue(LPCWSTR lpName, LPMSGQUEUEOPTIONS lpOptions) {
    const handset::PlatformCall call;
    if (CallFails("CreateMsgQueue")) {
        Processes().SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    // The size is tested before cbMaxMessage is read, so a structure that is too short is refused
    // first.
    if (lpOptions == nullptr || lpOptions->dwSize < sizeof(MSGQUEUEOPTIONS) || lpOptions->cbMaxMessage == 0) {
        Processes().SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<handset::MsgQueueBuffer> buffer;
    std::u16string name = lpName != nullptr ? std::u16string(lpName) : std::u16string();
    // The prefix keeps queue names apart from other named objects; the unchecked cast below relies
    // on only queues being registered under it.
    std::u16string key = u"msgqueue:" + name;
    if (!name.empty()) {
        // Named queues share their buffer through a kernel name of their own.
        if (auto existing = Processes().FindNamed(key)) buffer = static_cast<MsgQueueObject&>(*existing).buffer;
    }
    // Only the creator of the buffer sets its limits; a later opener of the same name gets the
    // existing ones, and its own limits are ignored.
    if (!buffer) {
        buffer = std::make_shared<handset::MsgQueueBuffer>();
        buffer->maxMessages = lpOptions->dwMaxMessages;
        buffer->maxMessageSize = lpOptions->cbMaxMessage;
        buffer->allowBroken = (lpOptions->dwFlags & MSGQUEUE_ALLOW_BROKEN) != 0;
    }
    // Constructing the end also counts it as a reader or writer of the buffer, which WriteMsgQueue
    // checks.
    auto object = std::make_shared<MsgQueueObject>(buffer, lpOptions->bReadAccess != 0);
    if (!name.empty() && !Processes().FindNamed(key)) Processes().AddNamed(key, object);
    Processes().SetLastError(ERROR_SUCCESS);
    return Processes().AddHandle(*Processes().CurrentProcess(), object);
}

BOOL WINAPI ReadMsgQueue(HANDLE hMsgQ, LPVOID lpBuffer, DWORD cbBufferSize, LPDWORD lpNumberOfBytesRead,
                         DWORD dwTimeout, DWORD* pdwFlags) {
    const handset::PlatformCall call;
    std::shared_ptr<KernelObject> keep;
    MsgQueueObject* queue = LookupQueue(hMsgQ, &keep);
    if (CallFails("ReadMsgQueue") || queue == nullptr || !queue->readAccess) {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (lpBuffer == nullptr || lpNumberOfBytesRead == nullptr) {
        Processes().SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // This reference stays good across the wait because keep holds the queue end, which in turn
    // holds the buffer.
    auto& records = queue->buffer->records;
    if (!Scheduling().Block([&] { return !records.empty(); }, DeadlineAfter(dwTimeout))) {
        Processes().SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    // The record leaves the queue before its size is checked, so a failed read still frees a place
    // for a writer.
    std::vector<BYTE> record = std::move(records.front());
    records.pop_front();
    // Pairs with the RaceRelease in WriteMsgQueue, so the race detector orders the writer's
    // earlier work before what this reader does next.
    handset::RaceAcquire(queue->buffer.get());
    if (record.size() > cbBufferSize) {
        // The record does not fit and is dropped, as the phone does.
        *lpNumberOfBytesRead = 0;
        Processes().SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpBuffer, record.data(), record.size());
    *lpNumberOfBytesRead = static_cast<DWORD>(record.size());
    if (pdwFlags != nullptr) *pdwFlags = 0;
    return TRUE;
}

BOOL WINAPI WriteMsgQueue(HANDLE hMsgQ, LPVOID lpBuffer, DWORD cbDataSize, DWORD dwTimeout, DWORD) {
    const handset::PlatformCall call;
    std::shared_ptr<KernelObject> keep;
    MsgQueueObject* queue = LookupQueue(hMsgQ, &keep);
    if (CallFails("WriteMsgQueue") || queue == nullptr || queue->readAccess) {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto& buffer = *queue->buffer;
    // A null buffer is reported with the same error as a record over the queue's size limit. A
    // length of exactly maxMessageSize is accepted.
    if (lpBuffer == nullptr || cbDataSize > buffer.maxMessageSize) {
        Processes().SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Tested once, before waiting: without allowBroken a write needs an open read end, even when
    // there is room.
    if (buffer.readers == 0 && !buffer.allowBroken) {
        Processes().SetLastError(ERROR_PIPE_NOT_CONNECTED);
        return FALSE;
    }
    // The same rule as the write end's IsSignalledFor. With maxMessages 2, sizes 0 and 1 pass and
    // size 2 waits; 0 never waits.
    auto hasRoom = [&] { return buffer.maxMessages == 0 || buffer.records.size() < buffer.maxMessages; };
    if (!Scheduling().Block(hasRoom, DeadlineAfter(dwTimeout))) {
        Processes().SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    const BYTE* bytes = static_cast<const BYTE*>(lpBuffer);
    handset::RaceRelease(&buffer);  // the writer's work before the record is seen by its reader
    // The bytes are copied into a record of their own, so the caller may reuse its buffer once the
    // call returns.
    buffer.records.emplace_back(bytes, bytes + cbDataSize);
    return TRUE;
}

BOOL WINAPI CloseMsgQueue(HANDLE hMsgQ) {
    const handset::PlatformCall call;
    std::shared_ptr<KernelObject> keep;
    if (CallFails("CloseMsgQueue") || LookupQueue(hMsgQ, &keep) == nullptr) {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // This drops the table's reference only; keep still holds the end, so its reader or writer
    // count falls no earlier than this function's return, and later if another reference remains.
    Processes().CloseHandle(hMsgQ);
    return TRUE;
}
