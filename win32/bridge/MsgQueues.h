// Point-to-point message queues in one process. A queue's handle is a real
// manual-reset event, set while a message waits, so the service can wait on
// it with the desktop's wait calls.
#pragma once

#include <vector>

#include "Win32Imports.h"

namespace bridge {

// Adds a message to the queue behind hMsgQ; false when there is no such queue or it is full.
bool PostToMsgQueue(HANDLE hMsgQ, const std::vector<BYTE>& message);

}  // namespace bridge
