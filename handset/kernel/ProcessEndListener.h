// A part of the handset that lets go of what a process held when it ends:
// its windows, hooks, bubbles, key handles, device handles. The part adds
// itself to the kernel as it is made and takes itself off as it goes; the
// kernel tells its listeners newest first, so a part built on another lets
// go before the part it is built on, and all of them before the process's
// handles close and its process-local objects are freed.
#pragma once

namespace handset {

class Process;

class ProcessEndListener {
public:
    virtual ~ProcessEndListener() = default;
    virtual void OnProcessEnd(Process& process) = 0;
};

}  // namespace handset
