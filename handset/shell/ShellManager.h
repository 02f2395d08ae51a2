// The phone's shell as the service meets it: the shell's window helpers now,
// and the notification bubbles with their soft keys.
#pragma once

namespace handset {

class Handset;
class Process;

class ShellManager {
public:
    explicit ShellManager(Handset& handset) : m_handset(handset) {}
    void OnProcessEnd(Process& process);

private:
    Handset& m_handset;
};

}  // namespace handset
