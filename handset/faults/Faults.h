// Faults on demand: the controller arms a platform call by name to fail its
// next N calls, so that every failure path of the service can be reached.
// Each platform call asks ShouldFail with its own name on entry and then
// returns the failure result that call has on the phone.
#pragma once

#include <map>
#include <string>

namespace handset {

class Faults {
public:
    void Arm(const std::string& callName, unsigned count);
    // True (and one armed failure used up) when the call must fail now.
    bool ShouldFail(const char* callName);
    void Clear() { m_armed.clear(); }

private:
    std::map<std::string, unsigned> m_armed;
};

}  // namespace handset
