#include "platform/Sequence.h"

#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/World.h"

#include <cassert>
#include <exception>

namespace hw {

namespace {
// Frames are rounded up to 64 bytes; up to 64 classes (4 KiB) are kept, larger ones
// go to the heap as usual. Each thread keeps its own lists (game logic has one); they
// are never given back, so a frame freed late in a program's exit still has a list.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 64;

struct FreeFrame {
  FreeFrame* next;
};

struct FramePool {
  FreeFrame* free[kFrameClasses] = {};
};

thread_local FramePool framePool;

std::size_t FrameClass(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain; }
}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) return ::operator new(size);
  if (FreeFrame* frame = framePool.free[c]) {
    framePool.free[c] = frame->next;
    return frame;
  }
  return ::operator new(c * kFrameGrain);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  auto* free = static_cast<FreeFrame*>(frame);
  free->next = framePool.free[c];
  framePool.free[c] = free;
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Sequence::await_suspend(Handle parent) noexcept {
  promise_type& child = handle_.promise();
  child.task = parent.promise().task;
  child.continuation = parent;
  if (child.task) child.task->current = handle_;
  return handle_;
}

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle finished) noexcept {
  promise_type& p = finished.promise();
  // A step that failed or was stopped ends the whole sequence: the awaiting one must not go on.
  if (p.continuation && !(p.task && p.task->stopped)) {
    if (p.task) p.task->current = p.continuation;
    return p.continuation;
  }
  if (p.task) p.task->done = true;
  return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() noexcept {
  // Nothing escapes a component's sequence: say which one failed and end it.
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  if (task && task->owner) {
    log::Error("{}: {} sequence \"{}\" failed: {}", task->owner->gameObject().Path(), task->owner->typeName(),
               task->name, what);
  } else {
    log::Error("sequence failed: {}", what);
  }
  if (task) task->stopped = true;
}

namespace {
SequenceTask& TaskOf(Sequence::Handle h) {
  SequenceTask* task = h.promise().task;
  assert(task && "a sequence waits only after StartSequence started it");
  task->current = h;
  return *task;
}
}  // namespace

void Wait::await_suspend(Sequence::Handle h) const noexcept {
  SequenceTask& t = TaskOf(h);
  t.wait = WaitKind::Scaled;
  t.until = t.world->time.time + seconds;
  t.waitFrame = t.world->WaitFrameIndex();
}

void WaitRealtime::await_suspend(Sequence::Handle h) const noexcept {
  SequenceTask& t = TaskOf(h);
  t.wait = WaitKind::Real;
  t.until = t.world->time.realtimeSinceStartup + seconds;
  t.waitFrame = t.world->WaitFrameIndex();
}

void NextFrame::await_suspend(Sequence::Handle h) const noexcept {
  SequenceTask& t = TaskOf(h);
  t.wait = WaitKind::Frame;
  t.waitFrame = t.world->WaitFrameIndex();
}

void NextPhysicsStep::await_suspend(Sequence::Handle h) const noexcept {
  SequenceTask& t = TaskOf(h);
  t.wait = WaitKind::PhysicsStep;
  t.waitFrame = t.world->WaitFrameIndex();
}

}  // namespace hw
