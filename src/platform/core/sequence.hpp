#pragma once
// Timed sequences: C++20 coroutines started on a component.
//
//   tw::Sequence totem::Shatter() {
//     co_await tw::wait(0.5f);          // scaled seconds
//     co_await tw::wait_real(1.0f);     // real seconds, go on at time scale 0
//     co_await tw::wait_until([this] { return done; });
//     co_await tw::next_frame();
//   }
//   start_sequence(Shatter());
//
// The first step runs at once inside start_sequence. Waits resume after the frame's updates.
// A sequence ends with its component and when its object is deactivated. Write sequences as
// member functions (the frame keeps `this`); never as capturing lambdas, whose captures die
// before the sequence resumes.
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/coro.hpp"

namespace tw {

enum class WaitKind { None, Scaled, Real, Until, NextFrame, Child };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until_time = 0;  // scaled or real clock value at which the wait is over
  std::function<bool()> predicate;
  std::uint64_t frame = 0;
  std::uint64_t child = 0;  // id of a sequence this one waits for
};

class Sequence {
 public:
  struct promise_type {
    WaitState wait;
    Sequence get_return_object() { return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

  // Awaiting a sequence starts it on the same component and waits until it has finished.
  struct ChildAwaiter {
    Sequence& child;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() & { return {*this}; }
  ChildAwaiter operator co_await() && { return {*this}; }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

struct WaitAwaiter {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) { h.promise().wait = std::move(state); }
  void await_resume() const noexcept {}
};

// Scaled seconds (stand still at time scale 0).
WaitAwaiter wait(float seconds);
// Real seconds (go on at time scale 0).
WaitAwaiter wait_real(float seconds);
// Checked once per frame, after the updates, until it holds.
WaitAwaiter wait_until(std::function<bool()> predicate);
// The next frame, after the updates.
WaitAwaiter next_frame();

// Identifies a started sequence; 0 is none. Stopping an ended sequence is harmless.
using SequenceId = std::uint64_t;

}  // namespace tw
