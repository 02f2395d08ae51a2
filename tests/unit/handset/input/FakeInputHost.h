// A stand-in for the rest of the handset, for the input manager's tests: a
// tick and a calling process the test sets, the last error the manager sets,
// and input threads that run only when the test says so, one after another,
// each as its own process.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "input/InputHost.h"

namespace handset::testing {

class FakeInputHost : public InputHost {
public:
    struct InputThread {
        DWORD id;
        DWORD pid;  // the process that started it
        std::function<bool()> ready;
        std::function<bool()> step;
        bool ended = false;
    };

    uint64_t Tick() override { return tick; }
    DWORD CurrentProcessId() override { return currentPid; }
    void SetLastError(DWORD error) override { lastError = error; }
    DWORD StartInputThread(std::function<bool()> ready, std::function<bool()> step) override {
        threads.push_back(InputThread{m_nextThreadId, currentPid, std::move(ready), std::move(step)});
        return m_nextThreadId++;
    }
    DWORD CurrentThreadId() override { return m_running; }

    // Runs the input threads, oldest first, each while it has something to
    // do, until none has; each runs as its own process.
    void RunInputThreads() {
        for (bool ran = true; ran;) {
            ran = false;
            for (size_t i = 0; i < threads.size(); ++i) {
                while (!threads[i].ended && threads[i].ready()) {
                    ran = true;
                    const DWORD callerPid = currentPid;
                    currentPid = threads[i].pid;
                    m_running = threads[i].id;
                    threads[i].ended = !threads[i].step();
                    m_running = 0;
                    currentPid = callerPid;
                }
            }
        }
    }
    size_t RunningThreads() const {
        size_t running = 0;
        for (const InputThread& thread : threads) running += thread.ended ? 0 : 1;
        return running;
    }

    uint64_t tick = 0;
    DWORD currentPid = 1;
    DWORD lastError = 0;
    std::deque<InputThread> threads;  // a deque: a step may start a thread

private:
    DWORD m_nextThreadId = 100;
    DWORD m_running = 0;
};

}  // namespace handset::testing
