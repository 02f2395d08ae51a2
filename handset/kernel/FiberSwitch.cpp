#include "kernel/FiberSwitch.h"

#include <boost/context/preallocated.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <memory>
#include <utility>

// g++ says AddressSanitizer is on with __SANITIZE_ADDRESS__; clang 14 (the fuzz
// build) only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QV_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_FIBER_ASAN 1
#endif
#endif
#ifndef QV_FIBER_ASAN
#define QV_FIBER_ASAN 0
#endif
#if QV_FIBER_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace handset {

namespace {

// The service's code runs on these stacks as it would on a thread of the
// phone; the sanitizer's red zones make every frame larger.
constexpr size_t kStackBytes = QV_FIBER_ASAN ? 8u << 20 : 1u << 20;

void StartSwitch([[maybe_unused]] void** fakeStackSave, [[maybe_unused]] const Fiber& to) {
#if QV_FIBER_ASAN
    __sanitizer_start_switch_fiber(fakeStackSave, to.stackBottom, to.stackSize);
#endif
}

void FinishSwitch([[maybe_unused]] void* fakeStack, [[maybe_unused]] Fiber* left) {
#if QV_FIBER_ASAN
    const void* bottom = nullptr;
    size_t size = 0;
    __sanitizer_finish_switch_fiber(fakeStack, &bottom, &size);
    // The controller's stack is learnt the first time it is left.
    if (left != nullptr && left->stackBottom == nullptr) {
        left->stackBottom = bottom;
        left->stackSize = size;
    }
#endif
}

}  // namespace

// Hands Boost.Context a stack from the pool and takes it back when the fiber ends.
struct FiberSwitch::PooledStack {
    std::vector<boost::context::stack_context>* freeStacks;

    boost::context::stack_context allocate() {
        if (freeStacks->empty()) return boost::context::protected_fixedsize_stack(kStackBytes).allocate();
        boost::context::stack_context stack = freeStacks->back();
        freeStacks->pop_back();
        return stack;
    }
    void deallocate(boost::context::stack_context& stack) noexcept {
#if QV_FIBER_ASAN
        // Frames that never returned (the fiber's entry) leave no poison for the next user.
        ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(stack.sp) - stack.size, stack.size);
#endif
        freeStacks->push_back(stack);
    }
};

FiberSwitch::FiberSwitch() = default;

FiberSwitch::~FiberSwitch() {
    for (auto& stack : m_freeStacks) boost::context::protected_fixedsize_stack(kStackBytes).deallocate(stack);
}

size_t FiberSwitch::StackBytes() { return kStackBytes; }

void FiberSwitch::Prepare(Fiber& fiber, std::function<Fiber*()> body) {
    PooledStack pool{&m_freeStacks};
    boost::context::stack_context stack = pool.allocate();
    fiber.stackBottom = static_cast<char*>(stack.sp) - stack.size;
    fiber.stackSize = stack.size;
    fiber.exited = false;
    fiber.resumeAt = boost::context::fiber(
        std::allocator_arg, boost::context::preallocated(stack.sp, stack.size, stack), pool,
        [this, &fiber, body = std::move(body)](boost::context::fiber&& left) mutable {
            _Arrive(fiber, std::move(left));
            Fiber* next = body();
            m_leaving = &fiber;
            m_leavingExits = true;
            // This stack is done with: nothing of it is kept for the sanitizer.
            StartSwitch(nullptr, *next);
            return std::move(next->resumeAt);
        });
}

void FiberSwitch::Switch(Fiber& from, Fiber& to) {
    m_leaving = &from;
    m_leavingExits = false;
    StartSwitch(&from.fakeStack, to);
    boost::context::fiber left = std::move(to.resumeAt).resume();
    _Arrive(from, std::move(left));
}

void FiberSwitch::_Arrive(Fiber& self, boost::context::fiber&& left) {
    FinishSwitch(self.fakeStack, m_leaving);
    self.fakeStack = nullptr;
    if (m_leaving != nullptr) {
        m_leaving->resumeAt = std::move(left);
        if (m_leavingExits) m_leaving->exited = true;
    }
    m_leaving = nullptr;
    m_leavingExits = false;
}

}  // namespace handset
