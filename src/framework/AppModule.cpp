/*
 * Finds the calling thread's message loop in the process-wide module, giving null when none is
 * registered.
 */
#include "framework/AppModule.h"

CMessageLoop* CAppModule::GetMessageLoop() const {
    auto it = m_loops.find(GetCurrentThreadId());
    return it == m_loops.end() ? nullptr : it->second;
}

CAppModule& GetAppModule() {
    CAppModule*& module = ProcessLocal<CAppModule>::Ref();
    if (module == nullptr) module = new CAppModule();
    return *module;
}
