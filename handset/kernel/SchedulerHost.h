// What the scheduler needs from whoever keeps the threads' records (the
// process table): to hear when a thread has finished, on its own fiber
// before it lets go of the run token, and when the scheduler drops a thread
// whose fiber has left its stack for good.
#pragma once

namespace handset {

class SimThread;

class SchedulerHost {
public:
    virtual ~SchedulerHost() = default;
    // The thread's body has returned (or unwound) and its exit code is fixed;
    // its waiters have not run yet.
    virtual void OnThreadFinished(SimThread& thread) = 0;
    // The scheduler no longer holds the thread.
    virtual void OnThreadReaped(SimThread& thread) = 0;
};

}  // namespace handset
