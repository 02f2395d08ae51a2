// The module object: the program's instance handle and the message loops of
// its threads, one per thread id. One per process (GetAppModule).
#pragma once

#include <map>

#include "app/platform/Platform.h"
#include "framework/MessageLoop.h"

class CAppModule {
public:
    void Init(HINSTANCE hInstance) { m_hInstance = hInstance; }
    void Term() { m_loops.clear(); }
    HINSTANCE GetInstance() const { return m_hInstance; }

    void AddMessageLoop(CMessageLoop* pLoop) { m_loops[GetCurrentThreadId()] = pLoop; }
    void RemoveMessageLoop() { m_loops.erase(GetCurrentThreadId()); }
    CMessageLoop* GetMessageLoop() const;

private:
    HINSTANCE m_hInstance = nullptr;
    std::map<DWORD, CMessageLoop*> m_loops;
};

// The process's module object, created on first use.
CAppModule& GetAppModule();
