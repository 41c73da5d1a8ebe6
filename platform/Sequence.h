#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   Sequence Reload() {
//     reloading = true;
//     co_await Wait(reloadTime);        // scaled seconds: stands still at time scale 0
//     reloading = false;
//   }
//   ...
//   StartSequence("Reload", Reload());  // runs at once up to its first wait
//
// A sequence can co_await another Sequence, which then runs as one of its steps.
// Every sequence belongs to the component that started it: it ends when stopped by
// name (StopSequence), when all of the component's are stopped (StopAllSequences),
// when the component's object stops being active in the tree, and when the
// component is destroyed. Sequences resume in step 4 of the frame (after every
// per-frame call), except physics-step waits, which resume right after a physics step.
#include <coroutine>
#include <cstddef>
#include <string>

namespace hw {

class Component;
class World;
struct SequenceTask;

class [[nodiscard]] Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle finished) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    /// The running task this coroutine is a step of; set when started or awaited.
    SequenceTask* task = nullptr;
    /// The sequence that awaits this one, resumed when it ends.
    std::coroutine_handle<> continuation;

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept;

    /// Coroutine frames come from free lists by size, so a sequence started every few
    /// frames (a strike, a turn) reuses the memory of the last one that ended.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };

  Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  /// Awaiting a sequence runs it inside the awaiting one, which resumes when it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

  /// Engine use: takes the coroutine out of this object.
  Handle Release() noexcept {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

/// Waits in scaled seconds; at time scale 0 it stands still. A wait of 0 (or less)
/// resumes in the next frame. [Units: scaled seconds]
struct Wait {
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Waits in real seconds, whatever the time scale. [Units: real seconds]
struct WaitRealtime {
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resumes in step 4 of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resumes right after the next physics step (its trigger and collision calls done).
struct NextPhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// What a suspended sequence waits for.
enum class WaitKind { None, Frame, Scaled, Real, PhysicsStep };

/// Engine bookkeeping of one started sequence. Game code never touches it.
struct SequenceTask {
  World* world = nullptr;
  Component* owner = nullptr;
  std::string name;
  Sequence::Handle root;
  /// The innermost coroutine to resume (a nested sequence, or the root).
  std::coroutine_handle<> current;
  WaitKind wait = WaitKind::None;
  double until = 0;
  long waitFrame = 0;
  /// A delayed call (Component::Invoke), which CancelInvoke ends.
  bool delayedCall = false;
  bool running = false;
  bool stopped = false;
  bool done = false;
};

}  // namespace hw
