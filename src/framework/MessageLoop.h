// A thread's message loop with thread-message filters. Every message taken
// from the queue goes first to the filters, in the order they were added; a
// message a filter handles is neither translated nor dispatched.
#pragma once

#include <vector>

#include "app/platform/Platform.h"

class CMessageFilter {
public:
    virtual ~CMessageFilter() = default;
    // True when the message was handled here.
    virtual bool FilterThreadMessage(const MSG& msg) = 0;
};

class CMessageLoop {
public:
    void AddMessageFilter(CMessageFilter* pFilter) { m_filters.push_back(pFilter); }
    void RemoveMessageFilter(CMessageFilter* pFilter);

    // Runs until WM_QUIT and returns its wParam. A GetMessageW failure (-1) is
    // ignored and the loop goes on.
    int Run();

private:
    std::vector<CMessageFilter*> m_filters;
};
