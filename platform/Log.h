#pragma once
// The game's log, with an informational and an error level.
//
// When to use what:
// - A programmer's broken invariant (a state the code itself must never reach):
//   an assert. It is a bug, not a message.
// - Bad content, a bad script, a bad store file, bad input from a player: one
//   clear Error line that names the file, object, field or key, then the safe
//   behaviour (refuse, keep the old state, fall back). Never a crash.
// - A normal event worth a trace (a scene change, an advertisement result): Info.
// Nothing escapes a component's call as an exception: the engine catches what a
// component throws, logs it as an Error naming the object and component, and
// goes on with the next call.
#include <fmt/format.h>

#include <functional>
#include <string_view>

namespace hw {

enum class LogLevel { Info, Error };

namespace log {

void Write(LogLevel level, std::string_view message);

template <class... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

/// Receives every line after it is written, for tests and the on-screen console.
/// Pass an empty function to remove it. The sink is called on the game thread.
void SetSink(std::function<void(LogLevel, std::string_view)> sink);
/// Lines below this level are not printed (they still reach the sink).
void SetQuiet(bool quiet);

}  // namespace log
}  // namespace hw
