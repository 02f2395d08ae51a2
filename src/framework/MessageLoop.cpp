/*
 * Pumps the calling thread's messages until WM_QUIT, offering each to the filters in order before
 * it is translated and dispatched.
 */
#include "framework/MessageLoop.h"

#include <algorithm>

void CMessageLoop::RemoveMessageFilter(CMessageFilter* pFilter) {
    m_filters.erase(std::remove(m_filters.begin(), m_filters.end(), pFilter), m_filters.end());
}

int CMessageLoop::Run() {
    MSG msg{};
    for (;;) {
        BOOL rc = GetMessageW(&msg, nullptr, 0, 0);
        if (rc == 0) return static_cast<int>(msg.wParam);
        if (rc == -1) continue;
        bool filtered = false;
        for (CMessageFilter* filter : m_filters)
            if (filter->FilterThreadMessage(msg)) {
                // The first filter to claim a message ends the search, so later filters are not
                // asked.
                filtered = true;
                break;
            }
        if (filtered) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
