// The condition a blocked simulated thread waits for: a reference to a
// callable that lives on the waiting thread's own stack for the length of the
// wait. It copies nothing and allocates nothing, so a wait costs no more than
// the check itself. Made by the kernel's callers from a lambda at each wait
// (Scheduler::Block); never kept beyond the call that received it.
#pragma once

#include <memory>
#include <type_traits>

namespace handset {

class WaitCondition {
public:
    template <class Check>
        requires(!std::is_same_v<std::decay_t<Check>, WaitCondition> && std::is_invocable_r_v<bool, Check&>)
    WaitCondition(Check&& check)  // NOLINT: made implicitly from a lambda at each wait
        : m_check(const_cast<void*>(static_cast<const void*>(std::addressof(check)))),
          m_call([](void* c) -> bool { return (*static_cast<std::remove_reference_t<Check>*>(c))(); }) {}

    bool operator()() const { return m_call(m_check); }

private:
    void* m_check;
    bool (*m_call)(void*);
};

}  // namespace handset
