// The switch between the kernel's execution contexts: the controller's own
// stack and one user-space fiber (Boost.Context) per simulated thread, all on
// the controller's operating-system thread. A hand-off of the run token is a
// function-call-sized jump from one context straight to another; no
// operating-system thread exists per simulated thread.
//
// Stacks come from a pool and go back to it when a fiber ends, so a long run
// that starts many threads maps each stack once. Built with AddressSanitizer,
// every switch is announced to it (the sanitizer's fiber annotations), so it
// follows the stack in use and its reports stay right. Built with the race
// detector, every fiber is one of its fibers too, and a switch orders nothing:
// the simulated threads are as unordered as the phone's preemptive threads,
// save for what the platform calls tell the detector (RaceAnnotations.h).
//
// Used by the Scheduler only; never from any other operating-system thread.
#pragma once

#include <boost/context/fiber.hpp>
#include <boost/context/stack_context.hpp>

#include <cstddef>
#include <functional>
#include <vector>

namespace handset {

// One place execution can be: where to resume it, and its stack as the
// sanitizer needs to know it.
struct Fiber {
    boost::context::fiber resumeAt;
    const void* stackBottom = nullptr;
    size_t stackSize = 0;
    void* fakeStack = nullptr;  // the sanitizer's record while the fiber is away
    bool exited = false;        // its body returned and its stack has been left
    void* raceFiber = nullptr;  // the race detector's record of it
};

class FiberSwitch {
public:
    FiberSwitch();
    ~FiberSwitch();
    FiberSwitch(const FiberSwitch&) = delete;
    FiberSwitch& operator=(const FiberSwitch&) = delete;

    // Makes `fiber` run body on a stack of its own the first time it is
    // switched to. body returns the fiber to go on with; `fiber` then exits
    // and its stack goes back to the pool.
    void Prepare(Fiber& fiber, std::function<Fiber*()> body);
    // Leaves `from` for `to`; returns once something switches back to `from`.
    void Switch(Fiber& from, Fiber& to);

    // For its length, the race detector counts what runs as done by the
    // phone's own world (timers and notifications falling due), ordered
    // after none of the thread that holds the run token.
    class WorldScope {
    public:
        explicit WorldScope(FiberSwitch& fibers);
        ~WorldScope();
        WorldScope(const WorldScope&) = delete;
        WorldScope& operator=(const WorldScope&) = delete;

    private:
        FiberSwitch& m_fibers;
        void* m_left = nullptr;
    };

    // Bytes of one fiber stack.
    static size_t StackBytes();

private:
    class StackPool;
    struct PooledStack;

    // On arrival in `self`: tells the sanitizer, and keeps the continuation
    // of the context that just left.
    void _Arrive(Fiber& self, boost::context::fiber&& left);

    std::vector<boost::context::stack_context> m_freeStacks;
    // The race detector's context that new fibers are made in: it has run
    // nothing, so a fiber made is ordered after nothing its creator did.
    void* m_raceCradle = nullptr;
    void* m_raceWorld = nullptr;  // see WorldScope; it runs only handset code
    int m_worldDepth = 0;
    Fiber* m_leaving = nullptr;   // the context that is switching away
    bool m_leavingExits = false;  // ... for good
};

}  // namespace handset
