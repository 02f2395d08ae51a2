#include "kernel/FiberSwitch.h"

#include <boost/context/preallocated.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <memory>
#include <utility>

#include "kernel/RaceAnnotations.h"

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
// The handset itself is built without the race detector's instrumentation, so
// the build says it is on (QV_TSAN) rather than the compiler.
#if defined(QV_TSAN)
#define QV_FIBER_TSAN 1
#include <sanitizer/tsan_interface.h>
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#else
#define QV_FIBER_TSAN 0
#endif

namespace handset {

namespace {

// The service's code runs on these stacks as it would on a thread of the
// phone; the sanitizer's red zones make every frame larger.
constexpr size_t kStackBytes = QV_FIBER_ASAN ? 8u << 20 : QV_FIBER_TSAN ? 4u << 20 : 1u << 20;
// The race detector remembers who touched each byte of a stack; a stack that
// served an ended thread is unmapped, so the next thread starts on a clean one.
constexpr bool kPoolStacks = !QV_FIBER_TSAN;

// Tells the race detector which fiber runs next, ordering nothing.
void RaceSwitch([[maybe_unused]] Fiber& from, [[maybe_unused]] Fiber& to) {
#if QV_FIBER_TSAN
    if (from.raceFiber == nullptr) from.raceFiber = __tsan_get_current_fiber();  // the controller's own
    __tsan_switch_to_fiber(to.raceFiber, __tsan_switch_to_fiber_no_sync);
#endif
}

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
        if (!kPoolStacks || freeStacks->empty()) return boost::context::protected_fixedsize_stack(kStackBytes).allocate();
        boost::context::stack_context stack = freeStacks->back();
        freeStacks->pop_back();
        return stack;
    }
    void deallocate(boost::context::stack_context& stack) noexcept {
#if QV_FIBER_ASAN
        // Frames that never returned (the fiber's entry) leave no poison for the next user.
        ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(stack.sp) - stack.size, stack.size);
#endif
        if (kPoolStacks)
            freeStacks->push_back(stack);
        else
            boost::context::protected_fixedsize_stack(kStackBytes).deallocate(stack);
    }
};

FiberSwitch::FiberSwitch() {
#if QV_FIBER_TSAN
    m_raceCradle = __tsan_create_fiber(0);
    m_raceWorld = __tsan_create_fiber(0);
    // The world runs only the handset's code, whose memory is not judged.
    void* self = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(m_raceWorld, __tsan_switch_to_fiber_no_sync);
    __tsan_ignore_thread_begin();
    __tsan_switch_to_fiber(self, __tsan_switch_to_fiber_no_sync);
#endif
}

FiberSwitch::~FiberSwitch() {
#if QV_FIBER_TSAN
    void* self = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(m_raceWorld, __tsan_switch_to_fiber_no_sync);
    __tsan_ignore_thread_end();
    __tsan_switch_to_fiber(self, __tsan_switch_to_fiber_no_sync);
    __tsan_destroy_fiber(m_raceWorld);
    __tsan_destroy_fiber(m_raceCradle);
#endif
    for (auto& stack : m_freeStacks) boost::context::protected_fixedsize_stack(kStackBytes).deallocate(stack);
}

FiberSwitch::WorldScope::WorldScope(FiberSwitch& fibers) : m_fibers(fibers) {
#if QV_FIBER_TSAN
    if (m_fibers.m_worldDepth++ > 0) return;
    m_left = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(m_fibers.m_raceWorld, __tsan_switch_to_fiber_no_sync);
#endif
}

FiberSwitch::WorldScope::~WorldScope() {
#if QV_FIBER_TSAN
    if (--m_fibers.m_worldDepth > 0) return;
    __tsan_switch_to_fiber(m_left, __tsan_switch_to_fiber_no_sync);
#endif
}

size_t FiberSwitch::StackBytes() { return kStackBytes; }

void FiberSwitch::Prepare(Fiber& fiber, std::function<Fiber*()> body) {
    PooledStack pool{&m_freeStacks};
    boost::context::stack_context stack = pool.allocate();
    fiber.stackBottom = static_cast<char*>(stack.sp) - stack.size;
    fiber.stackSize = stack.size;
    fiber.exited = false;
#if QV_FIBER_TSAN
    // Made in the cradle: creating a thread orders only what CreateThread says.
    void* creator = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(m_raceCradle, __tsan_switch_to_fiber_no_sync);
    fiber.raceFiber = __tsan_create_fiber(0);
    __tsan_switch_to_fiber(creator, __tsan_switch_to_fiber_no_sync);
#endif
    fiber.resumeAt = boost::context::fiber(
        std::allocator_arg, boost::context::preallocated(stack.sp, stack.size, stack), pool,
        [this, &fiber, body = std::move(body)](boost::context::fiber&& left) mutable {
#if QV_FIBER_TSAN
            RaceHandsetDepth() = 0;  // a new thread starts outside the handset's functions
#endif
            _Arrive(fiber, std::move(left));
            Fiber* next = body();
            m_leaving = &fiber;
            m_leavingExits = true;
            // This stack is done with: nothing of it is kept for the sanitizer.
            StartSwitch(nullptr, *next);
            RaceSwitch(fiber, *next);
            return std::move(next->resumeAt);
        });
}

void FiberSwitch::Switch(Fiber& from, Fiber& to) {
    m_leaving = &from;
    m_leavingExits = false;
    StartSwitch(&from.fakeStack, to);
    RaceSwitch(from, to);
#if QV_FIBER_TSAN
    const int handsetDepth = RaceHandsetDepth();
#endif
    boost::context::fiber left = std::move(to.resumeAt).resume();
#if QV_FIBER_TSAN
    RaceHandsetDepth() = handsetDepth;
#endif
    _Arrive(from, std::move(left));
}

void FiberSwitch::_Arrive(Fiber& self, boost::context::fiber&& left) {
    FinishSwitch(self.fakeStack, m_leaving);
    self.fakeStack = nullptr;
    if (m_leaving != nullptr) {
        m_leaving->resumeAt = std::move(left);
        if (m_leavingExits) {
            m_leaving->exited = true;
#if QV_FIBER_TSAN
            __tsan_destroy_fiber(m_leaving->raceFiber);
            m_leaving->raceFiber = nullptr;
#endif
        }
    }
    m_leaving = nullptr;
    m_leavingExits = false;
}

}  // namespace handset
