#include "platform/Sequence.h"

#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/World.h"

#include <cassert>
#include <exception>

namespace hw {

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
