/*
 * Keeps message queues in a map from event handle to queue, with one mutex over the map and all
 * messages. Writers go through PostToMsgQueue, which appends and sets the event; ReadMsgQueue
 * takes from the front and resets the event with the last message. Both change the event while
 * holding the mutex, so it is set exactly while messages wait.
 */
#include "MsgQueues.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct MsgQueue {
    // 0 means no limit on the number of messages.
    DWORD dwMaxMessages;
    DWORD cbMaxMessage;
    std::deque<std::vector<BYTE>> messages;
};

std::mutex g_queuesMutex;
std::map<HANDLE, std::shared_ptr<MsgQueue>>& Queues() {
    static std::map<HANDLE, std::shared_ptr<MsgQueue>> queues;
    return queues;
}

// The caller must hold g_queuesMutex; null when h is not a queue.
std::shared_ptr<MsgQueue> FindQueue(HANDLE h) {
    auto it = Queues().find(h);
    return it != Queues().end() ? it->second : nullptr;
}

}  // namespace

namespace bridge {

// A message longer than the queue's cbMaxMessage is refused too, and a refused message leaves the
// queue as it was.
bool PostToMsgQueue(HANDLE hMsgQ, const std::vector<BYTE>& message) {
    std::lock_guard<std::mutex> hold(g_queuesMutex);
    std::shared_ptr<MsgQueue> queue = FindQueue(hMsgQ);
    if (!queue || message.size() > queue->cbMaxMessage ||
        (queue->dwMaxMessages != 0 && queue->messages.size() >= queue->dwMaxMessages))
        return false;
    queue->messages.push_back(message);
    Win32_SetEvent(hMsgQ);
    return true;
}

}  // namespace bridge

HANDLE WINAPI CreateMsgQueue(LPCWSTR lpName, LPMSGQUEUEOPTIONS lpOptions) {
    // Only unnamed queues are made; a name is refused like bad options.
    if (lpOptions == nullptr || lpOptions->dwSize < sizeof(MSGQUEUEOPTIONS) || lpOptions->cbMaxMessage == 0 ||
        lpName != nullptr) {
        Win32_SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE h = Win32_CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (h == nullptr) return nullptr;
    std::lock_guard<std::mutex> hold(g_queuesMutex);
    Queues()[h] = std::make_shared<MsgQueue>(MsgQueue{lpOptions->dwMaxMessages, lpOptions->cbMaxMessage, {}});
    return h;
}

// Waits for a message when there is none. The mutex is released before the wait, or no writer
// could post. Another reader may take the message between the wake and the lock, so the loop looks
// again instead of relying on the event.
BOOL WINAPI ReadMsgQueue(HANDLE hMsgQ, LPVOID lpBuffer, DWORD cbBufferSize, LPDWORD lpNumberOfBytesRead,
                         DWORD dwTimeout, DWORD* pdwFlags) {
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(g_queuesMutex);
            std::shared_ptr<MsgQueue> queue = FindQueue(hMsgQ);
            if (!queue) {
                Win32_SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            }
            if (!queue->messages.empty()) {
                const std::vector<BYTE>& message = queue->messages.front();
                // The message stays at the front, so the caller can try again with a larger
                // buffer.
                if (message.size() > cbBufferSize) {
                    Win32_SetLastError(ERROR_INSUFFICIENT_BUFFER);
                    return FALSE;
                }
                if (!message.empty()) std::memcpy(lpBuffer, message.data(), message.size());
                if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = static_cast<DWORD>(message.size());
                if (pdwFlags != nullptr) *pdwFlags = 0;
                queue->messages.pop_front();
                // Reset under the same lock as the removal; outside it, a message posted in
                // between would lose its signal.
                if (queue->messages.empty()) Win32_ResetEvent(hMsgQ);
                return TRUE;
            }
        }
        if (Win32_WaitForSingleObject(hMsgQ, dwTimeout) != WAIT_OBJECT_0) {
            Win32_SetLastError(ERROR_TIMEOUT);
            return FALSE;
        }
    }
}

BOOL WINAPI WriteMsgQueue(HANDLE hMsgQ, LPVOID lpBuffer, DWORD cbDataSize, DWORD, DWORD) {
    const BYTE* bytes = static_cast<const BYTE*>(lpBuffer);
    if (!bridge::PostToMsgQueue(hMsgQ, std::vector<BYTE>(bytes, bytes + cbDataSize))) {
        Win32_SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

// The entry goes before the handle is closed: the system may reuse the value, and a new handle
// must not find the old queue. A handle that is no queue is refused and left open.
BOOL WINAPI CloseMsgQueue(HANDLE hMsgQ) {
    {
        std::lock_guard<std::mutex> hold(g_queuesMutex);
        if (Queues().erase(hMsgQ) == 0) {
            Win32_SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    return Win32_CloseHandle(hMsgQ);
}
