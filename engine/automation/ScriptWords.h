#pragma once
// Words and values of the automation script, as the command table and the runner use
// them beside the public forms in Script.h (SplitLine, QuoteWord, FormatValue,
// ParseValue): numbers as a script writes them, lists of names for messages, and how
// `expect` compares what it reads with what the script wrote.
#include "engine/automation/Script.h"

#include <span>
#include <string>
#include <string_view>

namespace hw::script {

/// Shortest text that reads back to the same number; a value that is exactly a float
/// prints as the float (0.1f as 0.1, not 0.10000000149).
std::string FormatNumber(double d);

/// A number in the script's form (an optional leading `+`, then what from_chars reads),
/// the whole text and nothing else. No message: callers say what they wanted.
bool ParseDouble(std::string_view text, double& out);

/// A number that fits a float field: finite values beyond the float range are refused,
/// so narrowing them later is never undefined.
bool ParseFloatValue(std::string_view text, double& out, std::string& error);

/// A 32-bit integer, an optional leading `+`.
bool ParseIntValue(std::string_view text, int& out, std::string& error);

/// An object as get prints it: its path, `/Name` for a root a bare name would not reach,
/// `none` for null.
std::string FormatObject(const GameObject* object);

/// `name(item)` of each item, comma separated; "none" for an empty range.
template <class Range, class F>
std::string JoinNames(const Range& range, F&& name) {
  std::string out;
  for (const auto& item : range) {
    if (!out.empty()) out += ", ";
    out += name(item);
  }
  return out.empty() ? "none" : out;
}

/// "unknown WHAT NAME (known: ...)", the known names quoted where they need it.
std::string UnknownName(std::string_view what, std::string_view name, std::span<const std::string_view> known);

/// Whether `~TOLERANCE` means something for a value of this type: numbers, vectors and
/// lists of them.
bool ToleranceApplies(const FieldType& type);

/// `expect`'s comparison: numbers (integers and floats alike) and vector components
/// within `tolerance`, NaN only equal to NaN; texts, booleans and assets exactly;
/// references by identity; lists and handler arguments element by element.
bool Matches(const Value& expected, const Value& actual, double tolerance);

}  // namespace hw::script
