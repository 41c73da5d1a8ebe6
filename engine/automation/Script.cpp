/*
 * Runs a plain-text test script, one command per line, against a live game world. Runner::Parse
 * splits the lines into words, matches them with the command table and checks names and values
 * into Step records. Only when no line was malformed does Runner::Run carry the steps out in
 * order, moving the game on through the host's runFrame. Names and values that depend on scene
 * objects are resolved when their step runs, because the scene may change on the way. The first
 * step that does not pass ends the run, and its ScriptResult is returned as an int.
 */
#include "engine/automation/Script.h"
#include "engine/content/ContentPaths.h"

#include "engine/input/Bindings.h"
#include "engine/input/InputState.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIPointer.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/PrefStore.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "platform/System.h"
#include "platform/UI.h"
#include "platform/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <span>
#include <variant>

namespace hw {
namespace script {
namespace {

// Above this a run would take hours headless; a larger count is a typo, not a test.
constexpr double kMaxFrames = 1e9;

// Counting '\r' as blank keeps Windows line endings from sticking to the last word. '\n' is
// missing because Parse has already split the text at it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// True when the bare text would not read back as one and the same word. `alsoSpecial` adds
// characters that matter only in some places, such as commas and brackets inside a list.
bool NeedsQuotes(std::string_view text, std::string_view alsoSpecial) {
  if (text.empty() || text.front() == '~') return true;  // '~' would read as a tolerance
  for (char c : text) {
    if (IsBlank(c) || c == '\n' || c == '"' || c == '\\' || c == '#') return true;
    if (alsoSpecial.find(c) != std::string_view::npos) return true;
  }
  return false;
}

// Writes the escapes that SplitLine undoes, so the two sets must change together.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// Shortest text that reads back to the same number: values that are exactly a float
// (every float field) print as the float, so 0.1f shows as 0.1 and not 0.10000000149.
std::string FormatNumber(double d) {
  // The range is tested first because converting a double beyond the float range is undefined.
  if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(FLT_MAX)) {
    float f = static_cast<float>(d);
    if (static_cast<double>(f) == d) return fmt::format("{}", f);
  }
  return fmt::format("{}", d);
}

// from_chars accepts no leading '+', so it is dropped first. The whole text must be used up, so
// "1.5x" fails. "inf" and "nan" do pass, so a caller that needs a finite number has to test for
// it.
bool ParseDouble(std::string_view text, double& out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// A number that fits a float field: finite values beyond the float range are refused
// here, so that narrowing them later is never undefined.
bool ParseFloatValue(std::string_view text, double& out, std::string& error) {
  if (!ParseDouble(text, out)) {
    error = fmt::format("expected a number, got {}", QuoteWord(text));
    return false;
  }
  // Infinities and NaN are let through, since a float can hold them; only finite numbers such as
  // 1e300 are refused.
  if (std::isfinite(out) && std::fabs(out) > static_cast<double>(FLT_MAX)) {
    error = fmt::format("number {} is out of range", text);
    return false;
  }
  return true;
}

// Refuses anything left over after the digits, so "1.5" and "12a" are not integers, while
// "3000000000" gets the separate message about the range.
bool ParseIntValue(std::string_view text, int& out, std::string& error) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, out);
  if (digits.empty() || ec != std::errc() || ptr != end) {
    error = ec == std::errc::result_out_of_range
                ? fmt::format("integer {} is out of range (32-bit)", text)
                : fmt::format("expected an integer, got {}", QuoteWord(text));
    return false;
  }
  return true;
}

// Splits the inside of a list or argument group at top-level commas, keeping quoted
// parts and parenthesised vectors whole.
bool SplitTopLevel(std::string_view text, std::vector<std::string_view>& parts, std::string& error) {
  parts.clear();
  // No text means no parts, so "()" and "[]" hold zero elements. "a," on the other hand has two,
  // the second one empty.
  if (text.empty()) return true;
  int depth = 0;
  bool inQuote = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inQuote) {
      if (c == '\\') {
        // Steps over the escaped character, so that \" does not end the quoted part.
        ++i;
      } else if (c == '"') {
        inQuote = false;
      }
      continue;
    }
    if (c == '"') {
      inQuote = true;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']') {
      // A closing bracket too many leaves depth at -1, which the check after the loop reports.
      if (--depth < 0) break;
    } else if (c == ',' && depth == 0) {
      // Only commas outside brackets and quotes split: "(1,2),3" gives "(1,2)" and "3". The parts
      // are views into `text` and live no longer than it does.
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (inQuote || depth != 0) {
    error = fmt::format("unbalanced quotes or brackets in {}", QuoteWord(text));
    return false;
  }
  parts.push_back(text.substr(start));
  return true;
}

// A list element or argument may be quoted inside the word ("[a,\"b c\"]").
bool UnquoteElement(std::string_view piece, std::string& out, std::string& error) {
  // Bare pieces are taken as they stand; only a leading quote calls for SplitLine and its escapes.
  if (piece.empty() || piece.front() != '"') {
    out = std::string(piece);
    return true;
  }
  std::vector<Word> words;
  if (!SplitLine(piece, words, error)) return false;
  // SplitLine would join "a"b into one word, so the closing quote must also be the last character.
  // Two words mean there was a blank between quoted parts.
  if (words.size() != 1 || piece.back() != '"') {
    error = fmt::format("malformed quoted element {}", piece);
    return false;
  }
  out = std::move(words.front().text);
  return true;
}

bool IsVectorKind(ValueKind k) { return k == ValueKind::Vec2 || k == ValueKind::Vec3 || k == ValueKind::Vec4; }

// Writes an element so that SplitTopLevel can separate it again: a vector gets parentheses around
// its commas, and text holding commas or brackets gets quotes. Two vectors in a list come out as
// [(1,2),(3,4)].
std::string FormatElement(const Value& v) {
  std::string text = FormatValue(v);
  if (IsVectorKind(v.kind())) return "(" + text + ")";
  if (v.kind() == ValueKind::String || v.kind() == ValueKind::Object || v.kind() == ValueKind::Component ||
      v.kind() == ValueKind::Asset) {
    if (NeedsQuotes(text, ",[]()")) return Quote(text);
  }
  return text;
}

std::string FormatElements(std::span<const Value> values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += FormatElement(values[i]);
  }
  return out;
}

std::string FormatObject(const GameObject* object) {
  if (!object) return "none";
  std::string path = object->Path();
  // A bare name means the first object of that name; mark a root that is not it.
  if (path.find('/') == std::string::npos && FindObject(object->world(), path) != object) return "/" + path;
  return path;
}

// Reads exactly N numbers separated by commas, with or without one surrounding pair of
// parentheses, since lists write vectors with them and FormatValue writes them without. Blanks are
// not skipped, so "(1, 2)" is refused where "(1,2)" is accepted.
template <int N>
bool ParseVector(std::string_view text, glm::vec<N, float>& out, std::string& error) {
  std::string_view inner = text;
  if (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')') inner = inner.substr(1, inner.size() - 2);
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the end, so that the last part is closed in the same way as the ones before
  // a comma. Empty text thus gives one empty part, not zero.
  for (size_t i = 0; i <= inner.size(); ++i) {
    if (i == inner.size() || inner[i] == ',') {
      parts.push_back(inner.substr(start, i - start));
      start = i + 1;
    }
  }
  if (static_cast<int>(parts.size()) != N) {
    // Indexed by N; the two empty entries fill the places of 0 and 1.
    static constexpr const char* kForms[] = {"", "", "x,y", "x,y,z", "x,y,z,w"};
    error = fmt::format("expected a {}-vector {}, got {}", N, kForms[N], QuoteWord(text));
    return false;
  }
  for (int i = 0; i < N; ++i) {
    double d = 0;
    if (!ParseFloatValue(parts[static_cast<size_t>(i)], d, error)) {
      // ParseFloatValue has set `error` for the single number; it is wrapped here so that the
      // message also shows the whole vector.
      error = fmt::format("expected a {}-vector, got {}: {}", N, QuoteWord(text), error);
      return false;
    }
    out[i] = static_cast<float>(d);
  }
  return true;
}

// "none" is a success with a null object, so a caller that cannot do without one must test for it,
// as ParseHandler does. With a null `world` any other name is an error, because there is nothing
// to search.
bool ParseObjectRef(std::string_view text, const World* world, GameObject*& out, std::string& error) {
  if (text == "none") {
    out = nullptr;
    return true;
  }
  if (!world) {
    error = fmt::format("object {} needs a running scene", QuoteWord(text));
    return false;
  }
  out = FindObject(*world, text);
  if (!out) {
    error = fmt::format("no object {} in scene {}", QuoteWord(text), QuoteWord(world->ActiveScene()));
    return false;
  }
  return true;
}

// Reads OBJECT:Component.Operation with optional arguments in parentheses. The component and
// operation are checked against the registry, and the arguments against the operation's parameter
// types. `out` is assigned only once everything has passed, so a failed parse leaves it as it was.
bool ParseHandler(std::string_view text, const World* world, Handler& out, std::string& error) {
  if (text == "none") {
    out = Handler{};
    return true;
  }
  std::string_view head = text;
  std::string_view argText;
  bool hasArgs = false;
  if (size_t open = text.find('('); open != std::string_view::npos) {
    if (text.back() != ')') {
      error = fmt::format("expected OBJECT:Component.Operation(ARGS), got {}", QuoteWord(text));
      return false;
    }
    head = text.substr(0, open);
    // Leaves out both parentheses: in "A:B.C(1)" the opening one is at 5 of 8 characters, so 8 - 5
    // - 2 = 1 character is taken from position 6.
    argText = text.substr(open + 1, text.size() - open - 2);
    hasArgs = true;
  }
  // The last colon and the first dot after it are the separators, so the object part may itself
  // contain colons and dots. The conditions below refuse an empty object, component or operation.
  size_t colon = head.rfind(':');
  size_t dot = colon == std::string_view::npos ? colon : head.find('.', colon);
  if (colon == std::string_view::npos || colon == 0 || dot == std::string_view::npos || dot == colon + 1 ||
      dot + 1 == head.size()) {
    error = fmt::format("expected a handler OBJECT:Component.Operation or none, got {}", QuoteWord(text));
    return false;
  }
  std::string component(head.substr(colon + 1, dot - colon - 1));
  std::string operation(head.substr(dot + 1));
  const ComponentTypeInfo* type = registry::Find(component);
  if (!type) {
    error = fmt::format("unknown component {}", QuoteWord(component));
    return false;
  }
  const OpInfo* op = type->FindOp(operation);
  if (!op) {
    error = fmt::format("{} has no operation {}", component, QuoteWord(operation));
    return false;
  }
  Handler handler;
  if (!ParseObjectRef(head.substr(0, colon), world, handler.target, error)) return false;
  // The object part may have been "none", which ParseObjectRef accepts.
  if (!handler.target) {
    error = "a handler needs a target object";
    return false;
  }
  std::vector<std::string_view> parts;
  if (hasArgs && !SplitTopLevel(argText, parts, error)) return false;
  // Without parentheses `parts` is empty, so that form fits only an operation with no parameters,
  // as does "()".
  if (parts.size() != op->params.size()) {
    error = fmt::format("{}.{} takes {} argument(s), got {}", component, operation, op->params.size(), parts.size());
    return false;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string element;
    Value arg;
    if (!UnquoteElement(parts[i], element, error)) return false;
    if (!ParseValue(element, op->params[i], world, arg, error)) return false;
    handler.args.push_back(std::move(arg));
  }
  handler.component = std::move(component);
  handler.operation = std::move(operation);
  out = std::move(handler);
  return true;
}

bool ParseList(std::string_view text, const FieldType& type, const World* world, Value& out, std::string& error) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
    error = fmt::format("expected a list [a,b,...] of {}, got {}", KindName(type.element), QuoteWord(text));
    return false;
  }
  std::vector<std::string_view> parts;
  if (!SplitTopLevel(text.substr(1, text.size() - 2), parts, error)) return false;
  // Turns the list's type into that of one element; copying it first keeps whatever else the type
  // says for ParseValue to use.
  FieldType elementType = type;
  elementType.kind = type.element;
  elementType.element = ValueKind::None;
  Value::List list;
  for (std::string_view part : parts) {
    std::string element;
    Value v;
    if (!UnquoteElement(part, element, error) || !ParseValue(element, elementType, world, v, error)) return false;
    list.push_back(std::move(v));
  }
  out = Value(std::move(list));
  return true;
}

// Visits an object before its children, which are one level deeper. `stop` is shared by the whole
// recursion, so a true from `fn` unwinds every level and no further sibling is visited.
void VisitTree(GameObject& object, int depth, const std::function<bool(GameObject&, int)>& fn, bool& stop) {
  if (stop) return;
  if (fn(object, depth)) {
    stop = true;
    return;
  }
  for (const auto& child : object.children()) {
    VisitTree(*child, depth + 1, fn, stop);
    if (stop) return;
  }
}

// Every scene object depth first in scene order, inactive ones too, until `fn` says stop.
void VisitObjects(const World& world, const std::function<bool(GameObject&, int)>& fn) {
  bool stop = false;
  for (GameObject* root : world.roots()) {
    VisitTree(*root, 0, fn, stop);
    if (stop) return;
  }
}

// Returns false for an empty part, as in "a//b", "a/" or an empty path. "a/b" gives two views into
// `path`, which must outlive them.
bool SplitPath(std::string_view path, std::vector<std::string_view>& segments) {
  segments.clear();
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (i == start) return false;
      segments.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return true;
}

}  // namespace

// Splits a line at blanks outside quotes and drops a trailing comment. Pieces that touch form one
// word: a"b c"d is the single word "ab cd", marked as quoted. ParseUntypedValue uses that mark to
// tell the text "none" from the keyword. On failure `words` may already hold the earlier words of
// the line.
bool SplitLine(std::string_view line, std::vector<Word>& words, std::string& error) {
  words.clear();
  Word current;
  bool inWord = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      size_t open = i;
      bool closed = false;
      // Set at the opening quote, so that "" gives an empty word rather than no word.
      inWord = true;
      current.quoted = true;
      for (++i; i < line.size(); ++i) {
        char q = line[i];
        if (q == '"') {
          closed = true;
          break;
        }
        if (q != '\\') {
          current.text += q;
          continue;
        }
        // A backslash at the very end of the line leaves `closed` false and is reported as an
        // unterminated quote.
        if (++i == line.size()) break;
        switch (line[i]) {
          case 'n': current.text += '\n'; break;
          case 't': current.text += '\t'; break;
          case 'r': current.text += '\r'; break;
          case '"': current.text += '"'; break;
          case '\\': current.text += '\\'; break;
          default:
            error = fmt::format("unknown escape \\{} in quotes (known: \\n \\t \\r \\\" \\\\)", line[i]);
            return false;
        }
      }
      if (!closed) {
        error = fmt::format("unterminated quote (opened at column {})", open + 1);
        return false;
      }
      continue;
    }
    // Ends the line even in the middle of a bare word: a#b reads as a. A '#' inside quotes was
    // already taken by the loop above.
    if (c == '#') break;
    if (IsBlank(c)) {
      if (inWord) words.push_back(std::move(current));
      // The word was moved from, so it is replaced by a fresh one; this also clears the quoted
      // mark.
      current = Word{};
      inWord = false;
      continue;
    }
    inWord = true;
    current.text += c;
  }
  // The last word has no blank after it to close it in the loop.
  if (inWord) words.push_back(std::move(current));
  return true;
}

// Adds quotes only where SplitLine would otherwise read something else, so names in messages can
// be typed into a script as shown.
std::string QuoteWord(std::string_view text) { return NeedsQuotes(text, {}) ? Quote(text) : std::string(text); }

// Gives the text form of a value, in the notation ParseValue reads. Strings come out without
// quotes, so callers that print a value as a word add QuoteWord. A component is shown as the
// object it sits on, and null references of either kind as none.
std::string FormatValue(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return fmt::format("{}", i); }
    std::string operator()(double d) const { return FormatNumber(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(Vec2 v) const { return fmt::format("{},{}", v.x, v.y); }
    std::string operator()(Vec3 v) const { return fmt::format("{},{},{}", v.x, v.y, v.z); }
    std::string operator()(Vec4 v) const { return fmt::format("{},{},{},{}", v.x, v.y, v.z, v.w); }
    std::string operator()(GameObject* o) const { return FormatObject(o); }
    std::string operator()(Component* c) const { return c ? FormatObject(&c->gameObject()) : "none"; }
    std::string operator()(const AssetRef& a) const { return a.empty() ? "none" : a.path; }
    std::string operator()(const Handler& h) const {
      if (h.empty()) return "none";
      std::string out = fmt::format("{}:{}.{}", FormatObject(h.target), h.component, h.operation);
      if (!h.args.empty()) out += "(" + FormatElements(h.args) + ")";
      return out;
    }
    std::string operator()(const Value::List& list) const { return "[" + FormatElements(list) + "]"; }
  };
  return std::visit(Visitor{}, value.v);
}

// True for types whose text names something in the scene; a list goes by its elements. ParseStep
// uses this to leave such values unchecked while reading, as the objects may appear only later in
// the run.
bool NeedsScene(const FieldType& type) {
  auto needs = [](ValueKind k) {
    return k == ValueKind::Object || k == ValueKind::Component || k == ValueKind::Handler;
  };
  return needs(type.kind) || (type.kind == ValueKind::List && needs(type.element));
}

// Reads text as the kind that `type` asks for, so the same word can mean different things: "1" is
// accepted as an int, a float or a string. ParseStep calls this without a world to find mistakes
// early; the steps call it again with the live world for the value they use. On failure `error`
// says why.
bool ParseValue(std::string_view text, const FieldType& type, const World* world, Value& out, std::string& error) {
  switch (type.kind) {
    case ValueKind::None:
      if (text != "none") {
        error = fmt::format("expected none, got {}", QuoteWord(text));
        return false;
      }
      out = Value{};
      return true;
    case ValueKind::Bool:
      if (text != "true" && text != "false") {
        error = fmt::format("expected true or false, got {}", QuoteWord(text));
        return false;
      }
      out = Value(text == "true");
      return true;
    case ValueKind::Int: {
      int i = 0;
      if (!ParseIntValue(text, i, error)) return false;
      out = Value(i);
      return true;
    }
    case ValueKind::Float: {
      double d = 0;
      if (!ParseFloatValue(text, d, error)) return false;
      out = Value(d);
      return true;
    }
    case ValueKind::String:
      out = Value(std::string(text));
      return true;
    case ValueKind::Vec2: {
      Vec2 v{};
      if (!ParseVector(text, v, error)) return false;
      out = Value(v);
      return true;
    }
    case ValueKind::Vec3: {
      Vec3 v{};
      if (!ParseVector(text, v, error)) return false;
      out = Value(v);
      return true;
    }
    case ValueKind::Vec4: {
      Vec4 v{};
      if (!ParseVector(text, v, error)) return false;
      out = Value(v);
      return true;
    }
    case ValueKind::Object: {
      GameObject* object = nullptr;
      if (!ParseObjectRef(text, world, object, error)) return false;
      out = Value(object);
      return true;
    }
    case ValueKind::Component: {
      GameObject* object = nullptr;
      if (!ParseObjectRef(text, world, object, error)) return false;
      // A null reference still gets the Component kind, so that Matches can compare it with a
      // component field.
      if (!object) {
        out = Value(static_cast<Component*>(nullptr));
        return true;
      }
      // The text names an object, while the field wants a component; the conversion fails when the
      // object has none that fits.
      if (!ConvertValue(Value(object), type, out)) {
        error = fmt::format("object {} has no component for a {}", QuoteWord(text), type.Describe());
        return false;
      }
      return true;
    }
    case ValueKind::Asset:
      // Only the path is stored; nothing here checks that such an asset exists.
      out = Value(text == "none" ? AssetRef{} : AssetRef{std::string(text)});
      return true;
    case ValueKind::Handler: {
      Handler handler;
      if (!ParseHandler(text, world, handler, error)) return false;
      out = Value(std::move(handler));
      return true;
    }
    case ValueKind::List:
      return ParseList(text, type, world, out, error);
  }
  // Reached only for a kind that has no case above.
  error = "unsupported value type";
  return false;
}

// Picks a type for a message argument, which has no declared one. The order decides: keywords
// first, then int before float, so 3 is an int and 3.0 a double, then vectors, then object paths,
// and plain text for the rest. Quoting a word forces text.
bool ParseUntypedValue(const Word& word, const World* world, Value& out, std::string& error) {
  std::string_view text = word.text;
  if (word.quoted || text.empty()) {
    out = Value(word.text);
    return true;
  }
  if (text == "none") {
    out = Value(static_cast<GameObject*>(nullptr));
    return true;
  }
  if (text == "true" || text == "false") {
    out = Value(text == "true");
    return true;
  }
  std::string ignored;
  // Only text that starts like a number is tried as one, so words such as "inf" and "nan", which
  // ParseDouble would take, stay text.
  bool numeric = !text.empty() && (std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-' ||
                                   text.front() == '+' || text.front() == '.');
  if (numeric) {
    int i = 0;
    double d = 0;
    // A whole number too large for an int fails here and is taken as a double by the next test,
    // such as 3000000000.
    if (ParseIntValue(text, i, ignored)) {
      out = Value(i);
      return true;
    }
    if (ParseFloatValue(text, d, ignored)) {
      out = Value(d);
      return true;
    }
    // The number of commas chooses the vector size: "1,2" has one and becomes a Vec2, "1,2,3" a
    // Vec3. Text that fits none of them goes on to the tests below.
    auto commas = std::count(text.begin(), text.end(), ',');
    Vec2 v2{};
    Vec3 v3{};
    Vec4 v4{};
    if (commas == 1 && ParseVector(text, v2, ignored)) {
      out = Value(v2);
      return true;
    }
    if (commas == 2 && ParseVector(text, v3, ignored)) {
      out = Value(v3);
      return true;
    }
    if (commas == 3 && ParseVector(text, v4, ignored)) {
      out = Value(v4);
      return true;
    }
  }
  // A slash or a leading '@' marks an object. A bare name stays text, as it cannot be told from an
  // ordinary word. Unlike a failed number, a failed lookup here is an error, so a mistyped path is
  // not sent as text.
  if (text.front() == '/' || text.front() == '@' || text.find('/') != std::string_view::npos) {
    GameObject* object = nullptr;
    if (!ParseObjectRef(text, world, object, error)) return false;
    out = Value(object);
    return true;
  }
  out = Value(word.text);
  return true;
}

// Takes three forms of name: "@Type" is the first object in scene order with that component, a
// leading '/' starts a path at the roots, and anything else goes to World::Find. The result is
// null when nothing fits.
GameObject* FindObject(const World& world, std::string_view objectName) {
  if (objectName.empty()) return nullptr;
  GameObject* found = nullptr;
  if (objectName.front() == '@') {
    std::string_view typeName = objectName.substr(1);
    VisitObjects(world, [&](GameObject& o, int) {
      if (o.GetComponent(typeName)) found = &o;
      // Returning true ends the walk, which makes the first match the one that counts.
      return found != nullptr;
    });
    return found;
  }
  // A leading '/' makes even a single name a path from the roots.
  if (objectName.front() == '/') return FindPath(world.roots(), objectName.substr(1));
  return world.Find(objectName, /*includeInactive=*/true);
}

namespace {

// ---- the runner ----------------------------------------------------------------------

enum class Cmd {
  // A new command needs a value here, a row in kCommands and a case in both ParseStep and Execute.
  // A value without a case falls out of either switch as a success, so a forgotten one would go
  // unnoticed.
  Click, Press, Release, Tap, Axis, Wait, Frames, WaitScene, ExpectScene, SetPref, ExpectPref, PrintPref,
  PrintPrefs, Get, Set, Expect, ExpectActive, ExpectText, Call, Send, Tree, Screenshot, ClickAt,
  GamepadConnect, GamepadDisconnect, GamepadAxis, GamepadButton, TouchDown, TouchMove, TouchUp, Key, MouseMove,
};

// Describes how a command is written. The argument counts leave out the command word itself, and
// `usage` is what Parse prints when a line has too few or too many words.
struct CommandForm {
  std::string_view name;
  Cmd cmd;
  size_t minArgs;
  size_t maxArgs;
  std::string_view usage;
};

// The number of words for call depends on the operation's parameters, so the table sets no upper
// limit and ParseStep compares the counts.
constexpr size_t kAny = std::numeric_limits<size_t>::max();

// ParseStep and Execute index their words without checking the count again, so lowering a minimum
// here means adding a test for the missing word there.
constexpr CommandForm kCommands[] = {
    {"click", Cmd::Click, 1, 1, "click NAME"},
    {"press", Cmd::Press, 1, 1, "press INPUT"},
    {"release", Cmd::Release, 1, 1, "release INPUT"},
    {"tap", Cmd::Tap, 1, 1, "tap INPUT"},
    {"axis", Cmd::Axis, 2, 2, "axis NAME VALUE"},
    {"wait", Cmd::Wait, 1, 1, "wait SECONDS"},
    {"frames", Cmd::Frames, 1, 1, "frames N"},
    {"wait-scene", Cmd::WaitScene, 1, 2, "wait-scene NAME [SECONDS]"},
    {"expect-scene", Cmd::ExpectScene, 1, 1, "expect-scene NAME"},
    {"set-pref", Cmd::SetPref, 2, 2, "set-pref KEY VALUE"},
    {"expect-pref", Cmd::ExpectPref, 2, 2, "expect-pref KEY VALUE"},
    {"print-pref", Cmd::PrintPref, 1, 1, "print-pref KEY"},
    {"print-prefs", Cmd::PrintPrefs, 0, 0, "print-prefs"},
    {"get", Cmd::Get, 1, 1, "get OBJECT:Component.field"},
    {"set", Cmd::Set, 2, 2, "set OBJECT:Component.field VALUE"},
    {"expect", Cmd::Expect, 2, 3, "expect OBJECT:Component.field VALUE [~TOLERANCE]"},
    {"expect-active", Cmd::ExpectActive, 2, 2, "expect-active OBJECT true|false"},
    {"expect-text", Cmd::ExpectText, 2, 2, "expect-text OBJECT TEXT"},
    {"call", Cmd::Call, 1, kAny, "call OBJECT:Component.Operation [ARG ...]"},
    {"send", Cmd::Send, 2, 3, "send OBJECT MESSAGE [ARG]"},
    {"tree", Cmd::Tree, 0, 0, "tree"},
    {"screenshot", Cmd::Screenshot, 1, 1, "screenshot FILE"},
    {"click-at", Cmd::ClickAt, 1, 1, "click-at NAME"},
    {"gamepad-connect", Cmd::GamepadConnect, 0, 0, "gamepad-connect"},
    {"gamepad-disconnect", Cmd::GamepadDisconnect, 0, 0, "gamepad-disconnect"},
    {"gamepad-axis", Cmd::GamepadAxis, 2, 2, "gamepad-axis AXIS VALUE"},
    {"gamepad-button", Cmd::GamepadButton, 2, 2, "gamepad-button BUTTON down|up"},
    {"touch-down", Cmd::TouchDown, 2, 3, "touch-down FINGER X Y, or touch-down FINGER OBJECT"},
    {"touch-move", Cmd::TouchMove, 2, 3, "touch-move FINGER X Y, or touch-move FINGER OBJECT"},
    {"touch-up", Cmd::TouchUp, 1, 1, "touch-up FINGER"},
    {"key", Cmd::Key, 2, 2, "key KEY down|up"},
    {"mouse-move", Cmd::MouseMove, 2, 2, "mouse-move DX DY"},
};

// Finds the written name for messages, so that it is spelled only in the table.
std::string_view CommandName(Cmd cmd) {
  for (const CommandForm& c : kCommands) {
    if (c.cmd == cmd) return c.name;
  }
  return "?";
}

// SDL's game-controller names, the same the bindings file uses.
constexpr std::string_view kGamepadSticks[] = {"leftx", "lefty", "rightx", "righty"};
// Has the sticks of the list above plus the triggers. ParseDeviceStep accepts negative values only
// for names in the shorter list, so a new stick belongs in both.
constexpr std::string_view kGamepadAxes[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
constexpr std::string_view kGamepadButtons[] = {
    "a",         "b",          "x",            "y",             "back",   "guide",  "start",
    "leftstick", "rightstick", "leftshoulder", "rightshoulder", "dpup",   "dpdown", "dpleft",
    "dpright",   "misc1",      "paddle1",      "paddle2",       "paddle3", "paddle4",
};
// Fingers a script may put on the screen: one hand's worth and the other's.
constexpr int kMaxFinger = 10;
// Largest distance, in pixels, that one mouse-move may cover along either axis.
constexpr int kMaxMouseMove = 10000;

// On failure `down` keeps its value and `error` shows the word that was found.
bool ParseDownUp(const std::string& text, bool& down, std::string& error) {
  if (text != "down" && text != "up") {
    error = fmt::format("expected down or up, got {}", QuoteWord(text));
    return false;
  }
  down = text == "down";
  return true;
}

bool IsListed(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Fields every object answers, whatever its components.
struct PseudoField {
  std::string_view component;
  std::string_view name;
  ValueKind kind;
  // Plain function pointers are enough, because the lambdas in the table capture nothing.
  Value (*get)(GameObject&);
  void (*set)(GameObject&, const Value&);  // null: read-only
};

// The setters dereference get<T>() without a test, so the value must hold the kind given in the
// same row. Runner::Set ensures this by parsing the text with MemberRef::type(). A new row
// therefore needs the same type in its kind, its getter and its setter.
const PseudoField kPseudoFields[] = {
    {"Transform", "position", ValueKind::Vec3, [](GameObject& o) { return Value(o.transform.position()); },
     [](GameObject& o, const Value& v) { o.transform.SetPosition(*v.get<Vec3>()); }},
    {"Transform", "localPosition", ValueKind::Vec3, [](GameObject& o) { return Value(o.transform.localPosition()); },
     [](GameObject& o, const Value& v) { o.transform.SetLocalPosition(*v.get<Vec3>()); }},
    {"Transform", "eulerAngles", ValueKind::Vec3, [](GameObject& o) { return Value(o.transform.eulerAngles()); },
     [](GameObject& o, const Value& v) { o.transform.SetEulerAngles(*v.get<Vec3>()); }},
    {"Transform", "localEulerAngles", ValueKind::Vec3,
     [](GameObject& o) { return Value(o.transform.localEulerAngles()); },
     [](GameObject& o, const Value& v) { o.transform.SetLocalEulerAngles(*v.get<Vec3>()); }},
    {"Transform", "localScale", ValueKind::Vec3, [](GameObject& o) { return Value(o.transform.localScale()); },
     [](GameObject& o, const Value& v) { o.transform.SetLocalScale(*v.get<Vec3>()); }},
    {"GameObject", "active", ValueKind::Bool, [](GameObject& o) { return Value(o.activeSelf()); },
     [](GameObject& o, const Value& v) { o.SetActive(*v.get<bool>()); }},
    {"GameObject", "activeInHierarchy", ValueKind::Bool, [](GameObject& o) { return Value(o.activeInHierarchy()); },
     nullptr},
    {"GameObject", "name", ValueKind::String, [](GameObject& o) { return Value(o.name()); }, nullptr},
    {"GameObject", "tag", ValueKind::String, [](GameObject& o) { return Value(o.tag()); },
     [](GameObject& o, const Value& v) { o.SetTag(*v.get<std::string>()); }},
    {"GameObject", "layer", ValueKind::Int, [](GameObject& o) { return Value(o.layer()); },
     [](GameObject& o, const Value& v) { o.SetLayer(*v.get<int>()); }},
};

// For get, set and expect these two names go to the table above and not to the registry, so a
// registered component with either name would be hidden from those commands.
bool IsPseudoComponent(std::string_view name) { return name == "Transform" || name == "GameObject"; }

// OBJECT:Component.member, checked against the registry when the script is read.
struct MemberRef {
  std::string object;
  std::string component;
  std::string member;
  // Once ParseMember has succeeded, exactly one of these three pointers is set. They point into
  // the registry or the static table and own nothing, so the registry's entries must stay in place
  // while the script runs.
  const FieldInfo* field = nullptr;
  const PseudoField* pseudo = nullptr;
  const OpInfo* op = nullptr;

  // Only for a reference to a field: when just `op` is set there is no field to ask. The same goes
  // for writable().
  FieldType type() const { return pseudo ? FieldType{pseudo->kind} : field->type; }
  bool writable() const { return pseudo ? pseudo->set != nullptr : static_cast<bool>(field->set); }
  std::string Label() const { return fmt::format("{}:{}.{}", object, component, member); }
};

// One checked line of the script. ParseStep fills in the members its command uses and leaves the
// others at their defaults. The words are kept as well, because names and values are read from
// them again when the step runs.
struct Step {
  int line = 0;
  Cmd cmd = Cmd::Tree;
  std::vector<Word> args;
  MemberRef member;
  bool hasMember = false;  // expect-active / expect-text given a TARGET
  long long frames = 0;    // wait, frames, wait-scene limit
  double number = 0;       // axis value, wait-scene seconds
  // Applies to expect even when the script gives no tolerance, so that float rounding does not
  // fail it: 0.30001 matches 0.3.
  double tolerance = 1e-4;
  bool tolerant = false;  // an explicit ~TOLERANCE
  int prefValue = 0;
  bool flag = false;  // expect-active; gamepad-button, key: down
  int finger = 0;     // touch-*
  Vec2 at{0};         // touch-down, touch-move at X Y: fractions of the window from its top-left;
                      // mouse-move: pixels
  bool atObject = false;  // touch-down, touch-move at the middle of OBJECT (args[1])
};

// Joins the items with commas, using `name` to turn each into text. An empty range gives "none",
// so a message does not end in an empty list.
template <class Range, class F>
std::string JoinNames(const Range& range, F&& name) {
  std::string out;
  for (const auto& item : range) {
    if (!out.empty()) out += ", ";
    out += name(item);
  }
  return out.empty() ? "none" : out;
}

std::string UnknownName(std::string_view what, std::string_view name, std::span<const std::string_view> known) {
  return fmt::format("unknown {} {} (known: {})", what, QuoteWord(name),
                     JoinNames(known, [](std::string_view n) { return QuoteWord(n); }));
}

// Checks only how the name is written, since the object itself may not exist until a later scene
// is loaded. "@Type" needs a registered component; a path must have no empty part, so "/Menu/Play"
// passes and "Menu//Play" does not.
bool CheckObjectName(std::string_view objectName, std::string& error) {
  if (objectName.empty()) {
    error = "empty object name";
    return false;
  }
  if (objectName.front() == '@') {
    std::string_view type = objectName.substr(1);
    if (!registry::Find(type)) {
      error = fmt::format("unknown component {} in {}", QuoteWord(type), QuoteWord(objectName));
      return false;
    }
    return true;
  }
  std::vector<std::string_view> segments;
  // The leading '/' is removed first, as it would otherwise count as an empty part.
  if (!SplitPath(objectName.front() == '/' ? objectName.substr(1) : objectName, segments)) {
    error = fmt::format("malformed object path {} (empty part)", QuoteWord(objectName));
    return false;
  }
  return true;
}

// Splits the word and looks the member up, so that spelling mistakes are found before the game
// moves. "A:B.c" gives object A, component B and member c. With `wantOperation`, Transform and
// GameObject get no special treatment and must be in the registry like other components.
bool ParseMember(std::string_view text, bool wantOperation, MemberRef& ref, std::string& error) {
  std::string_view form = wantOperation ? "OBJECT:Component.Operation" : "OBJECT:Component.field";
  // The last colon counts, so an object name may contain colons, and the dot is searched only
  // after it.
  size_t colon = text.rfind(':');
  size_t dot = colon == std::string_view::npos ? colon : text.find('.', colon);
  if (colon == std::string_view::npos || dot == std::string_view::npos || dot == colon + 1 ||
      dot + 1 == text.size()) {
    error = fmt::format("expected {}, got {}", form, QuoteWord(text));
    return false;
  }
  ref.object = std::string(text.substr(0, colon));
  ref.component = std::string(text.substr(colon + 1, dot - colon - 1));
  ref.member = std::string(text.substr(dot + 1));
  if (!CheckObjectName(ref.object, error)) return false;

  if (!wantOperation && IsPseudoComponent(ref.component)) {
    for (const PseudoField& p : kPseudoFields) {
      // The address stays valid for the whole run because the table is static.
      if (p.component == ref.component && p.name == ref.member) ref.pseudo = &p;
    }
    if (ref.pseudo) return true;
    std::vector<std::string_view> names;
    for (const PseudoField& p : kPseudoFields) {
      if (p.component == ref.component) names.push_back(p.name);
    }
    // Lists the fields that do exist, so that a misspelled name can be corrected from the message
    // alone.
    error = fmt::format("{} has no field {} (fields: {})", ref.component, QuoteWord(ref.member),
                        JoinNames(names, [](std::string_view n) { return std::string(n); }));
    return false;
  }
  const ComponentTypeInfo* type = registry::Find(ref.component);
  if (!type) {
    error = fmt::format("unknown component {}", QuoteWord(ref.component));
    return false;
  }
  if (wantOperation) {
    ref.op = type->FindOp(ref.member);
    if (ref.op) return true;
    error = fmt::format("{} has no operation {} (operations: {})", ref.component, QuoteWord(ref.member),
                        JoinNames(type->ops, [](const OpInfo& o) { return o.name; }));
    return false;
  }
  ref.field = type->FindField(ref.member);
  if (ref.field) return true;
  error = fmt::format("{} has no field {} (fields: {})", ref.component, QuoteWord(ref.member),
                      JoinNames(type->fields, [](const FieldInfo& f) { return f.name; }));
  return false;
}

// Text, booleans and references are either equal or not, so ParseStep refuses a tolerance for
// them. A list goes by its elements.
bool ToleranceApplies(const FieldType& type) {
  auto numeric = [](ValueKind k) { return k == ValueKind::Int || k == ValueKind::Float || IsVectorKind(k); };
  return numeric(type.kind) || (type.kind == ValueKind::List && numeric(type.element));
}

// Two NaNs count as equal here, unlike with ==, so a script can expect nan. Plain equality has to
// be tested before the subtraction, as infinity minus infinity is NaN and would fail. With a
// tolerance of 0.0001, 1 matches 1.00005 but not 1.001.
bool Near(double expected, double actual, double tolerance) {
  if (std::isnan(expected) || std::isnan(actual)) return std::isnan(expected) && std::isnan(actual);
  if (expected == actual) return true;  // equal infinities
  return std::fabs(expected - actual) <= tolerance;
}

// Compares by content, with the tolerance passed down into vectors, lists and handler arguments.
// An int and a float are compared as numbers. For the rest the kinds must be equal, which is what
// allows the switch to dereference both sides without testing for null.
bool Matches(const Value& expected, const Value& actual, double tolerance) {
  auto number = [](const Value& v, double& d) {
    if (const int* i = v.get<int>()) {
      d = *i;
      return true;
    }
    if (const double* f = v.get<double>()) {
      d = *f;
      return true;
    }
    return false;
  };
  double e = 0, a = 0;
  if (number(expected, e) && number(actual, a)) return Near(e, a, tolerance);
  if (expected.kind() != actual.kind()) return false;
  // The tolerance holds for each component by itself, not for the distance between the two
  // vectors.
  auto vectors = [&](auto ev, auto av) {
    for (int i = 0; i < ev.length(); ++i) {
      if (!Near(ev[i], av[i], tolerance)) return false;
    }
    return true;
  };
  // The length is compared first, so both lists can be walked with one index. Order matters: [1,2]
  // does not match [2,1].
  auto lists = [&](std::span<const Value> el, std::span<const Value> al) {
    if (el.size() != al.size()) return false;
    for (size_t i = 0; i < el.size(); ++i) {
      if (!Matches(el[i], al[i], tolerance)) return false;
    }
    return true;
  };
  switch (expected.kind()) {
    case ValueKind::None: return true;
    case ValueKind::Bool: return *expected.get<bool>() == *actual.get<bool>();
    case ValueKind::String: return *expected.get<std::string>() == *actual.get<std::string>();
    case ValueKind::Vec2: return vectors(*expected.get<Vec2>(), *actual.get<Vec2>());
    case ValueKind::Vec3: return vectors(*expected.get<Vec3>(), *actual.get<Vec3>());
    case ValueKind::Vec4: return vectors(*expected.get<Vec4>(), *actual.get<Vec4>());
    case ValueKind::Object: return *expected.get<GameObject*>() == *actual.get<GameObject*>();
    case ValueKind::Component: return *expected.get<Component*>() == *actual.get<Component*>();
    case ValueKind::Asset: return *expected.get<AssetRef>() == *actual.get<AssetRef>();
    case ValueKind::Handler: {
      const Handler& eh = *expected.get<Handler>();
      const Handler& ah = *actual.get<Handler>();
      return eh.target == ah.target && eh.component == ah.component && eh.operation == ah.operation &&
             lists(eh.args, ah.args);
    }
    case ValueKind::List: return lists(*expected.get<Value::List>(), *actual.get<Value::List>());
    default: return false;  // numbers were handled above
  }
}

// Carries one script from reading to the end of its run. Parse fills steps_ and Run plays them;
// the host is kept by reference, so it and its world must outlive the runner. Methods that return
// a ScriptResult have already printed a message when it is not Passed, so their callers just hand
// the result on.
class Runner {
 public:
  Runner(ScriptHost& host, std::string_view file) : host_(host), file_(file) {}

  /// Reads every line; prints each malformed one. False when any was.
  bool Parse(std::string_view text);
  ScriptResult Run();

 private:
  bool ParseStep(Step& step, std::string& error);
  bool FramesFor(std::string_view secondsText, long long& frames, double& seconds, std::string& error) const;
  bool CheckScene(std::string_view name, std::string& error) const;
  bool CheckInput(std::string_view name, bool axis, std::string& error) const;
  void NoteKey(const std::string& key);
  bool ParseDeviceStep(Step& step, std::string& error);

  ScriptResult Execute(const Step& step);
  /// Runs one frame; notes when the game asked to quit in it.
  void Frame() {
    host_.runFrame();
    quit_ = QuitRequested();
  }
  ScriptResult Click(const Step& step);
  ScriptResult ClickAt(const Step& step);
  ScriptResult ResolveButton(const Step& step, GameObject*& object, Button*& button);
  ScriptResult RunFrames(long long count);
  ScriptResult WaitScene(const Step& step);
  ScriptResult Expect(const Step& step);
  ScriptResult Set(const Step& step);
  ScriptResult Call(const Step& step);
  ScriptResult Send(const Step& step);
  ScriptResult ExpectActive(const Step& step);
  ScriptResult ExpectText(const Step& step);
  ScriptResult Device(const Step& step);
  /// The middle of the object's drawn rectangle; a failed expectation when it is not shown.
  /// `what` and `objectName` name it in the message ("button", "Play").
  ScriptResult ScreenPointOf(const Step& step, const GameObject& object, std::string_view what,
                             std::string_view objectName, Vec2& at) const;
  void Tree();

  ScriptResult ResolveObject(const Step& step, std::string_view objectName, GameObject*& object);
  ScriptResult ResolveComponent(const Step& step, const MemberRef& ref, GameObject*& object, Component*& component);
  ScriptResult ReadMember(const Step& step, const MemberRef& ref, Value& value);
  /// The object an OBJECT word or a TARGET naming a reference field stands for.
  ScriptResult ObjectOperand(const Step& step, GameObject*& object);

  // Fail is for a game that did not do what the step expected, Bad for a step that cannot be
  // carried out as written, such as one naming a missing object. Both print the same file and line
  // prefix and differ in the result they return.
  ScriptResult Fail(const Step& step, std::string_view message) const {
    host_.err << file_ << ':' << step.line << ": " << message << '\n';
    return ScriptResult::Failed;
  }
  ScriptResult Bad(const Step& step, std::string_view message) const {
    host_.err << file_ << ':' << step.line << ": " << message << '\n';
    return ScriptResult::Malformed;
  }

  ScriptHost& host_;
  std::string file_;
  bool quit_ = false;  // the game asked to quit during the last frame run
  std::vector<Step> steps_;
  std::vector<std::string> prefKeys_;  // every key a pref command names, in order of first use
  // While reading: whether the script's gamepad is connected and which fingers are down
  // at each line, so that using a pad or finger that is not there is caught before running.
  bool padConnected_ = false;
  // Changed only while reading; the steps that run later do not look at it.
  std::set<int> fingersDown_;
};

// Goes on after a malformed line, so that one pass reports as many mistakes as possible. Such
// lines are missing from steps_, so Run must not be called after a false result.
bool Runner::Parse(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte order mark
  bool ok = true;
  int line = 0;
  size_t start = 0;
  while (start <= text.size()) {
    // Without another newline the line runs to the end of the text; `start` then becomes size + 1,
    // which ends the loop.
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view lineText = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines are skipped, so that the numbers in messages match those in an
    // editor.
    ++line;
    Step step;
    step.line = line;
    std::string error;
    std::vector<Word> words;
    if (!SplitLine(lineText, words, error)) {
      host_.err << file_ << ':' << line << ": " << error << '\n';
      ok = false;
      continue;
    }
    if (words.empty()) continue;
    const CommandForm* form = nullptr;
    for (const CommandForm& c : kCommands) {
      if (c.name == words.front().text) form = &c;
    }
    if (!form) {
      host_.err << file_ << ':' << line << ": unknown command " << QuoteWord(words.front().text) << '\n';
      ok = false;
      continue;
    }
    step.cmd = form->cmd;
    // Drops the command word, so args[0] is the first argument throughout the runner.
    step.args.assign(words.begin() + 1, words.end());
    if (step.args.size() < form->minArgs || step.args.size() > form->maxArgs) {
      host_.err << file_ << ':' << line << ": usage: " << form->usage << '\n';
      ok = false;
      continue;
    }
    if (!ParseStep(step, error)) {
      host_.err << file_ << ':' << line << ": " << error << '\n';
      ok = false;
      continue;
    }
    steps_.push_back(std::move(step));
  }
  return ok;
}

// Converts seconds to whole frames at the host's rate: 0.5 s at 60 fps is 30 frames, while 0.001 s
// rounds to none. The seconds are also handed back for messages.
bool Runner::FramesFor(std::string_view secondsText, long long& frames, double& seconds, std::string& error) const {
  if (!ParseDouble(secondsText, seconds) || !std::isfinite(seconds) || seconds < 0) {
    error = fmt::format("expected seconds (a number >= 0), got {}", QuoteWord(secondsText));
    return false;
  }
  double count = std::round(seconds * host_.fps);
  // Tested while still a double, because converting a value too large for a long long is
  // undefined.
  if (count > kMaxFrames) {
    error = fmt::format("{} s is too long (more than {} frames)", secondsText, kMaxFrames);
    return false;
  }
  frames = static_cast<long long>(count);
  return true;
}

// A world without a scene source knows no scenes, so any name is refused.
bool Runner::CheckScene(std::string_view name, std::string& error) const {
  SceneSource* content = host_.world.content();
  if (content && content->HasScene(name)) return true;
  error = fmt::format("unknown scene {}", QuoteWord(name));
  return false;
}

bool Runner::CheckInput(std::string_view name, bool axis, std::string& error) const {
  if (axis ? IsNamedAxis(name) : IsNamedButton(name)) return true;
  error = UnknownName(axis ? "axis" : "input", name, axis ? NamedAxes() : NamedButtons());
  return false;
}

// A vector with a linear search keeps the order of first use, which is the order print-prefs
// prints in.
void Runner::NoteKey(const std::string& key) {
  if (std::find(prefKeys_.begin(), prefKeys_.end(), key) == prefKeys_.end()) prefKeys_.push_back(key);
}

// Checks the words of one command and stores the parsed values in the step. Parse has already
// compared the word count with the table, so the arguments a command requires can be indexed
// directly. Lines must come in script order, because NoteKey and ParseDeviceStep build on the ones
// before.
bool Runner::ParseStep(Step& step, std::string& error) {
  const std::vector<Word>& a = step.args;
  switch (step.cmd) {
    case Cmd::Click:
    case Cmd::ClickAt:
    case Cmd::Send:
      if (step.cmd == Cmd::Send && a[1].text.empty()) {
        error = "empty message name";
        return false;
      }
      return CheckObjectName(a[0].text, error);
    case Cmd::Press:
    case Cmd::Release:
    case Cmd::Tap:
      return CheckInput(a[0].text, false, error);
    case Cmd::Axis:
      if (!CheckInput(a[0].text, true, error)) return false;
      // ParseFloatValue lets infinities and NaN through, so an axis value is tested for them here.
      if (!ParseFloatValue(a[1].text, step.number, error) || !std::isfinite(step.number)) {
        error = fmt::format("expected an axis value (a finite number), got {}", QuoteWord(a[1].text));
        return false;
      }
      return true;
    case Cmd::Wait:
      return FramesFor(a[0].text, step.frames, step.number, error);
    case Cmd::Frames: {
      int n = 0;
      // The negative case leaves `error` unset, so both cases get the same message from here.
      if (!ParseIntValue(a[0].text, n, error) || n < 0) {
        error = fmt::format("expected a frame count (an integer >= 0), got {}", QuoteWord(a[0].text));
        return false;
      }
      step.frames = n;
      return true;
    }
    case Cmd::WaitScene:
      // Waits up to 30 seconds when the script gives no limit; the default takes the same path as
      // a written number.
      if (!FramesFor(a.size() > 1 ? a[1].text : "30", step.frames, step.number, error)) return false;
      return CheckScene(a[0].text, error);
    case Cmd::ExpectScene:
      return CheckScene(a[0].text, error);
    case Cmd::SetPref:
    case Cmd::ExpectPref:
      // Only the two commands with a value need this; the key is then checked and noted together
      // with print-pref.
      if (!ParseIntValue(a[1].text, step.prefValue, error)) return false;
      [[fallthrough]];
    case Cmd::PrintPref:
      if (a[0].text.empty()) {
        error = "empty pref key";
        return false;
      }
      NoteKey(a[0].text);
      return true;
    case Cmd::PrintPrefs:
    case Cmd::Tree:
      return true;
    case Cmd::Get:
      return ParseMember(a[0].text, false, step.member, error);
    case Cmd::Set:
    case Cmd::Expect: {
      if (!ParseMember(a[0].text, false, step.member, error)) return false;
      FieldType type = step.member.type();
      // Found while reading, so Runner::Set can call the setter without testing that there is one.
      if (step.cmd == Cmd::Set && !step.member.writable()) {
        error = fmt::format("{}.{} is read-only", step.member.component, step.member.member);
        return false;
      }
      // Only expect gets here, as set takes two words at most. A quoted "~1" is text and no
      // tolerance, and the test written as !(... >= 0) refuses NaN as well as negative numbers.
      if (a.size() == 3) {
        if (a[2].quoted || !a[2].text.starts_with('~') || !ParseDouble(a[2].text.substr(1), step.tolerance) ||
            !(step.tolerance >= 0) || !std::isfinite(step.tolerance)) {
          error = fmt::format("expected a tolerance ~NUMBER (>= 0), got {}", QuoteWord(a[2].text));
          return false;
        }
        if (!ToleranceApplies(type)) {
          error = fmt::format("a tolerance applies only to numbers and vectors, not to {}", type.Describe());
          return false;
        }
        step.tolerant = true;
      }
      Value v;
      // A trial parse whose result is thrown away: it reports a badly written value before
      // anything runs. Types that name scene objects are left for the run, when there is a world
      // to look in.
      if (!NeedsScene(type) && !ParseValue(a[1].text, type, nullptr, v, error)) {
        error = fmt::format("{}: {}", step.member.Label(), error);
        return false;
      }
      return true;
    }
    case Cmd::ExpectActive:
      if (a[1].text != "true" && a[1].text != "false") {
        error = fmt::format("expected true or false, got {}", QuoteWord(a[1].text));
        return false;
      }
      step.flag = a[1].text == "true";
      [[fallthrough]];
    case Cmd::ExpectText:
      // Without a colon the word names an object directly. With one it is a field, and the object
      // that field refers to is meant.
      if (a[0].text.find(':') == std::string::npos) return CheckObjectName(a[0].text, error);
      if (!ParseMember(a[0].text, false, step.member, error)) return false;
      step.hasMember = true;
      // Only the declared type is tested here; whether the reference is null shows when the step
      // runs.
      if (FieldType t = step.member.type(); t.kind != ValueKind::Object && t.kind != ValueKind::Component) {
        error = fmt::format("{} is not an object reference ({})", step.member.Label(), t.Describe());
        return false;
      }
      return true;
    case Cmd::Call: {
      if (!ParseMember(a[0].text, true, step.member, error)) return false;
      const OpInfo& op = *step.member.op;
      // `a` also holds the word that names the operation, hence the - 1: two parameters need three
      // words.
      if (a.size() - 1 != op.params.size()) {
        error = fmt::format("{}.{} takes {} argument(s) ({}), got {}", step.member.component, op.name,
                            op.params.size(), JoinNames(op.params, [](const FieldType& t) { return t.Describe(); }),
                            a.size() - 1);
        return false;
      }
      for (size_t i = 0; i < op.params.size(); ++i) {
        Value v;
        // As with set, a trial parse for the arguments that need no scene. Argument i is word i +
        // 1.
        if (!NeedsScene(op.params[i]) && !ParseValue(a[i + 1].text, op.params[i], nullptr, v, error)) {
          error = fmt::format("argument {} of {}.{}: {}", i + 1, step.member.component, op.name, error);
          return false;
        }
      }
      return true;
    }
    case Cmd::Screenshot:
      // Relative to the working folder, by the rule content paths keep.
      if (const std::string_view problem = RelativePathProblem(a[0].text); !problem.empty()) {
        error = fmt::format("screenshot file {} must be a relative path inside the working folder: {}",
                            QuoteWord(a[0].text), problem);
        return false;
      }
      return true;
    case Cmd::GamepadConnect:
    case Cmd::GamepadDisconnect:
    case Cmd::GamepadAxis:
    case Cmd::GamepadButton:
    case Cmd::TouchDown:
    case Cmd::TouchMove:
    case Cmd::TouchUp:
    case Cmd::Key:
    case Cmd::MouseMove:
      return ParseDeviceStep(step, error);
  }
  return true;
}

// Follows the gamepad and the fingers while reading. This works because steps run strictly in
// order, without loops or jumps, so the state at a line is the same when it is read and when it
// runs. The state changes only after the line's own checks have passed.
bool Runner::ParseDeviceStep(Step& step, std::string& error) {
  const std::vector<Word>& a = step.args;
  switch (step.cmd) {
    case Cmd::Key:
      if (!IsKeyName(a[0].text)) {
        error = fmt::format("unknown key {} (keys are named as in the bindings file: W, Space, \"Left Shift\")",
                            QuoteWord(a[0].text));
        return false;
      }
      return ParseDownUp(a[1].text, step.flag, error);
    case Cmd::MouseMove:
      for (int i = 0; i < 2; ++i) {
        double d = 0;
        const std::string& text = a[static_cast<size_t>(i)].text;
        // SDL reports motion in whole pixels of at most the 32-bit range; a few screens' worth is plenty.
        if (!ParseFloatValue(text, d, error) || !(std::fabs(d) <= kMaxMouseMove) || d != std::round(d)) {
          error = fmt::format("expected {} as whole pixels from -{} to {}, got {}", i == 0 ? "DX" : "DY",
                              kMaxMouseMove, kMaxMouseMove, QuoteWord(text));
          return false;
        }
        // Whole numbers up to 10000 are exact in a float, so no pixel is lost.
        step.at[i] = static_cast<float>(d);
      }
      return true;
    case Cmd::GamepadConnect:
      if (padConnected_) {
        error = "the script's gamepad is connected already";
        return false;
      }
      padConnected_ = true;
      return true;
    case Cmd::GamepadDisconnect:
    case Cmd::GamepadAxis:
    case Cmd::GamepadButton:
      if (!padConnected_) {
        error = "no gamepad is connected (gamepad-connect first)";
        return false;
      }
      if (step.cmd == Cmd::GamepadDisconnect) {
        padConnected_ = false;
        return true;
      }
      if (step.cmd == Cmd::GamepadButton) {
        if (!IsListed(kGamepadButtons, a[0].text)) {
          error = UnknownName("gamepad button", a[0].text, kGamepadButtons);
          return false;
        }
        return ParseDownUp(a[1].text, step.flag, error);
      }
      if (!IsListed(kGamepadAxes, a[0].text)) {
        error = UnknownName("gamepad axis", a[0].text, kGamepadAxes);
        return false;
      }
      {
        // A stick reaches -1 to 1, a trigger 0 (let go) to 1 (pulled all the way).
        const double low = IsListed(kGamepadSticks, a[0].text) ? -1 : 0;
        // Written as "not in range" so that NaN fails too. -0.5 is accepted for leftx but not for
        // lefttrigger.
        if (!ParseFloatValue(a[1].text, step.number, error) || !(step.number >= low && step.number <= 1)) {
          error = fmt::format("expected a value from {} to 1 for {}, got {}", low, a[0].text, QuoteWord(a[1].text));
          return false;
        }
      }
      return true;
    default:
      break;
  }
  // Touches.
  if (!ParseIntValue(a[0].text, step.finger, error) || step.finger < 1 || step.finger > kMaxFinger) {
    error = fmt::format("expected a finger from 1 to {}, got {}", kMaxFinger, QuoteWord(a[0].text));
    return false;
  }
  // touch-down needs the finger to be up, while touch-move and touch-up need it to be down. Taking
  // this before the set changes lets one lookup serve both tests.
  const bool down = fingersDown_.contains(step.finger);
  if (step.cmd == Cmd::TouchDown && down) {
    error = fmt::format("finger {} is down already (touch-up first)", step.finger);
    return false;
  }
  if (step.cmd != Cmd::TouchDown && !down) {
    error = fmt::format("finger {} is not down (touch-down first)", step.finger);
    return false;
  }
  if (step.cmd == Cmd::TouchUp) {
    fingersDown_.erase(step.finger);
    return true;
  }
  // Two words are FINGER OBJECT, three are FINGER X Y. The object is looked up only when the step
  // runs, so the touch lands where it is at that moment.
  if (a.size() == 2) {
    step.atObject = true;
    if (!CheckObjectName(a[1].text, error)) return false;
  } else {
    for (int i = 0; i < 2; ++i) {
      double d = 0;
      const std::string& text = a[static_cast<size_t>(i) + 1].text;
      // The form !(d >= 0 && d <= 1) also refuses NaN.
      if (!ParseFloatValue(text, d, error) || !(d >= 0 && d <= 1)) {
        error = fmt::format("expected {} as a fraction of the window (0 to 1), got {}", i == 0 ? "X" : "Y",
                            QuoteWord(text));
        return false;
      }
      step.at[i] = static_cast<float>(d);
    }
  }
  // For touch-move the finger is in the set already, so this changes nothing.
  fingersDown_.insert(step.finger);
  return true;
}

// Plays the steps in order and stops at the first that does not pass, returning its result. An
// exception thrown by the game becomes a failure of the current step, so that the message carries
// the script's line number.
ScriptResult Runner::Run() {
  for (const Step& step : steps_) {
    ScriptResult result = ScriptResult::Passed;
    try {
      result = Execute(step);
    } catch (const std::exception& e) {
      result = Fail(step, fmt::format("the game failed: {}", e.what()));
    } catch (...) {
      result = Fail(step, "the game failed with an unknown exception");
    }
    // Tested before quit_, so a step that failed is reported even if the game quit in it.
    if (result != ScriptResult::Passed) return result;
    if (quit_) {
      // Quitting ends the game, and with it the script, as for a player.
      host_.out << file_ << ":" << step.line << ": the game quit; the rest of the script does not run\n";
      return ScriptResult::Passed;
    }
  }
  return ScriptResult::Passed;
}

// Stops early once the game has quit and still returns Passed; Run then sees quit_ and ends the
// script.
ScriptResult Runner::RunFrames(long long count) {
  for (long long i = 0; i < count && !quit_; ++i) Frame();
  return ScriptResult::Passed;
}

// Carries out one step that ParseStep has accepted. Most commands run no frame themselves: press,
// release and axis only set input, which the game sees in the next frame that a later command
// runs. Commands that run frames may leave quit_ set for Run to handle.
ScriptResult Runner::Execute(const Step& step) {
  const std::vector<Word>& a = step.args;
  World& world = host_.world;
  switch (step.cmd) {
    case Cmd::Click: return Click(step);
    case Cmd::ClickAt: return ClickAt(step);
    case Cmd::Press: host_.input.SetButton("script", a[0].text, true); return ScriptResult::Passed;
    case Cmd::Release: host_.input.SetButton("script", a[0].text, false); return ScriptResult::Passed;
    case Cmd::Tap:
      // Held for exactly the next frame: down there, let go for the frame after.
      host_.input.SetButton("script", a[0].text, true);
      RunFrames(1);
      host_.input.SetButton("script", a[0].text, false);
      return ScriptResult::Passed;
    case Cmd::Axis:
      host_.input.SetAxis("script", a[0].text, static_cast<float>(step.number));
      return ScriptResult::Passed;
    case Cmd::Wait:
    case Cmd::Frames: return RunFrames(step.frames);
    case Cmd::WaitScene: return WaitScene(step);
    case Cmd::ExpectScene:
      // Compared once, without waiting; wait-scene is the command that gives a scene time to load.
      if (world.ActiveScene() == a[0].text) return ScriptResult::Passed;
      return Fail(step, fmt::format("expected scene {}, got {}", QuoteWord(a[0].text), QuoteWord(world.ActiveScene())));
    case Cmd::SetPref: host_.prefs.SetInt(a[0].text, step.prefValue); return ScriptResult::Passed;
    case Cmd::ExpectPref: {
      int actual = host_.prefs.GetInt(a[0].text);
      if (actual == step.prefValue) return ScriptResult::Passed;
      return Fail(step, fmt::format("expected pref {} = {}, got {}", QuoteWord(a[0].text), step.prefValue, actual));
    }
    case Cmd::PrintPref:
      host_.out << QuoteWord(a[0].text) << " = " << host_.prefs.GetInt(a[0].text) << '\n';
      return ScriptResult::Passed;
    case Cmd::PrintPrefs:
      // The keys were gathered while reading the whole script, so one that is first named further
      // down is printed too.
      for (const std::string& key : prefKeys_) host_.out << QuoteWord(key) << " = " << host_.prefs.GetInt(key) << '\n';
      return ScriptResult::Passed;
    case Cmd::Get: {
      Value value;
      if (ScriptResult r = ReadMember(step, step.member, value); r != ScriptResult::Passed) return r;
      // The name is printed as the script wrote it, and the value is quoted if it would not read
      // back as one word.
      host_.out << QuoteWord(a[0].text) << " = " << QuoteWord(FormatValue(value)) << '\n';
      return ScriptResult::Passed;
    }
    case Cmd::Set: return Set(step);
    case Cmd::Expect: return Expect(step);
    case Cmd::ExpectActive: return ExpectActive(step);
    case Cmd::ExpectText: return ExpectText(step);
    case Cmd::Call: return Call(step);
    case Cmd::Send: return Send(step);
    case Cmd::Tree: Tree(); return ScriptResult::Passed;
    case Cmd::GamepadConnect:
    case Cmd::GamepadDisconnect:
    case Cmd::GamepadAxis:
    case Cmd::GamepadButton:
    case Cmd::TouchDown:
    case Cmd::TouchMove:
    case Cmd::TouchUp:
    case Cmd::Key:
    case Cmd::MouseMove:
      return Device(step);
    case Cmd::Screenshot:
      // Skipping instead of failing lets the same script run with and without a renderer.
      if (!host_.screenshot) {
        host_.out << file_ << ':' << step.line << ": screenshot " << QuoteWord(a[0].text)
                  << " skipped: no renderer (headless)\n";
        return ScriptResult::Passed;
      }
      if (host_.screenshot(a[0].text)) return ScriptResult::Passed;
      return Fail(step, fmt::format("could not write screenshot {}", QuoteWord(a[0].text)));
  }
  return ScriptResult::Passed;
}

// Presses the button directly, without the pointer, so it works even when something else is drawn
// over it; click-at is the command that notices that. The checks before the press report why a
// player could not use the button.
ScriptResult Runner::Click(const Step& step) {
  const std::string& objectName = step.args[0].text;
  GameObject* object = nullptr;
  Button* button = nullptr;
  if (ScriptResult r = ResolveButton(step, object, button); r != ScriptResult::Passed) return r;
  // Gives the first reason that applies, from the object down to the button's own setting. An
  // empty text means that it can be pressed.
  std::string_view why = !object->activeInHierarchy() ? "it is inactive"
                         : !button->enabled()          ? "its Button is disabled"
                         : !button->interactable       ? "it is not interactable"
                                                       : "";
  if (!why.empty()) return Fail(step, fmt::format("button {} cannot be pressed: {}", QuoteWord(objectName), why));
  if (!button->Press()) {
    return Fail(step, fmt::format("button {}: its handler failed (see the log above)", QuoteWord(objectName)));
  }
  // As a press seen in a frame's input sampling: the handler has run, the frame runs,
  // and a scene change the handler asked for has happened when the next command starts.
  return RunFrames(1);
}

// Finds the button for click and click-at. `button` must be null on entry, as the search reads it
// to know whether it has a candidate yet. A missing object or Button counts as malformed, while a
// button that cannot be pressed is still returned, for the caller to judge.
ScriptResult Runner::ResolveButton(const Step& step, GameObject*& object, Button*& button) {
  const std::string& objectName = step.args[0].text;
  // front() needs a name that is not empty, which CheckObjectName made sure of while reading.
  bool bareName = objectName.front() != '@' && objectName.find('/') == std::string::npos;
  if (bareName) {
    // Menus repeat names ("Back" on several panels): take the first object of that name
    // with a Button that can be pressed now, else the first with a Button at all.
    bool named = false;
    VisitObjects(host_.world, [&](GameObject& o, int) {
      if (o.name() != objectName) return false;
      named = true;
      Button* b = o.GetComponent<Button>();
      if (!b) return false;
      const bool pressable = o.activeInHierarchy() && b->enabled() && b->interactable;
      // The first Button found is kept in case there is no better one; a later one replaces it
      // only if it can be pressed, which also ends the search. With an inactive "Back" followed by
      // an active one, the second is taken.
      if (!button || pressable) {
        object = &o;
        button = b;
      }
      return pressable;
    });
    if (!button) {
      // `named` tells the two mistakes apart: an object of that name without a Button, or no such
      // object.
      return Bad(step, named ? fmt::format("object {} has no Button", QuoteWord(objectName))
                             : fmt::format("no object {} in scene {}", QuoteWord(objectName),
                                           QuoteWord(host_.world.ActiveScene())));
    }
  } else {
    // A path or "@Type" names one particular object, so no other is tried when that one has no
    // Button.
    if (ScriptResult r = ResolveObject(step, objectName, object); r != ScriptResult::Passed) return r;
    button = object->GetComponent<Button>();
    if (!button) return Bad(step, fmt::format("object {} has no Button", QuoteWord(objectName)));
  }
  return ScriptResult::Passed;
}

// A player's click: the pointer goes down at the middle of the button's drawn rectangle
// in one frame and up in the next, through the same path as the mouse (in a window, real
// mouse events through the window's queue). Whatever is drawn on top there gets it.
ScriptResult Runner::ClickAt(const Step& step) {
  GameObject* object = nullptr;
  Button* button = nullptr;
  if (ScriptResult r = ResolveButton(step, object, button); r != ScriptResult::Passed) return r;
  Vec2 at{0};
  // The point is worked out once, so the release lands where the press did even if the button
  // moves in between.
  if (ScriptResult r = ScreenPointOf(step, *object, "button", step.args[0].text, at); r != ScriptResult::Passed) {
    return r;
  }
  ui::InjectPointerEvent({ui::PointerEvent::Type::Down, 0, at});
  // The press needs a frame of its own, so that the game sees it before the release. If the game
  // quits in this frame, the RunFrames call below runs nothing.
  RunFrames(1);
  ui::InjectPointerEvent({ui::PointerEvent::Type::Up, 0, at});
  return RunFrames(1);
}

ScriptResult Runner::ScreenPointOf(const Step& step, const GameObject& object, std::string_view what,
                                   std::string_view objectName, Vec2& at) const {
  if (!object.activeInHierarchy()) {
    return Fail(step, fmt::format("{} {} cannot be {}: it is not shown", what, QuoteWord(objectName),
                                  step.cmd == Cmd::ClickAt ? "clicked" : "touched"));
  }
  const std::optional<Rect> rect = ui::ScreenRectOf(object);
  // An empty rectangle would still have a centre, but there is nothing at it to hit.
  if (!rect || rect->width <= 0 || rect->height <= 0) {
    return Fail(step, fmt::format("{} {} has no area on the screen", what, QuoteWord(objectName)));
  }
  // In pixels from the lower-left corner; click-at passes the point on as it is, while Device
  // converts it for touches.
  at = rect->center();
  return ScriptResult::Passed;
}

// Gamepad and touch commands: the host makes them a real device's input. The gamepad's
// arrival is seen in the frame gamepad-connect runs; everything else acts as press does,
// seen at the next frame's input sampling.
ScriptResult Runner::Device(const Step& step) {
  const std::string_view name = CommandName(step.cmd);
  // Tested when the step runs, not while reading, so a script without a window still runs up to
  // this line before it fails.
  if (!host_.devices) {
    return Fail(step, fmt::format("{} needs a window: headless there is no keyboard, mouse, gamepad or touch screen",
                                  name));
  }
  using Kind = DeviceAction::Kind;
  DeviceAction action;
  switch (step.cmd) {
    case Cmd::GamepadConnect: action.kind = Kind::GamepadConnect; break;
    case Cmd::GamepadDisconnect: action.kind = Kind::GamepadDisconnect; break;
    case Cmd::GamepadAxis:
      action.kind = Kind::GamepadAxis;
      action.control = step.args[0].text;
      action.value = static_cast<float>(step.number);
      break;
    case Cmd::GamepadButton:
    case Cmd::Key:
      action.kind = step.cmd == Cmd::Key ? Kind::Key : Kind::GamepadButton;
      action.control = step.args[0].text;
      // Keys and buttons share the number the axes use: 1 is down and 0 is up.
      action.value = step.flag ? 1.0f : 0.0f;
      break;
    case Cmd::MouseMove:
      action.kind = Kind::MouseMove;
      action.at = step.at;
      break;
    // Execute sends only device commands here, so the three touch commands are what is left.
    default:
      action.kind = step.cmd == Cmd::TouchDown ? Kind::TouchDown : step.cmd == Cmd::TouchMove ? Kind::TouchMove
                                                                                               : Kind::TouchUp;
      action.finger = step.finger;
      // The fractions written in the script; replaced below when the touch names an object. For
      // touch-up they are the default, as that command has no position.
      action.at = step.at;
      if (step.atObject) {
        GameObject* object = nullptr;
        if (ScriptResult r = ResolveObject(step, step.args[1].text, object); r != ScriptResult::Passed) return r;
        // In a window of 800 by 600, pixels (400, 150) become (0.5, 0.75): x is 400 / 800, and y
        // is turned over as 1 - 150 / 600.
        Vec2 pixels{0};
        const ScriptResult r = ScreenPointOf(step, *object, "object", step.args[1].text, pixels);
        if (r != ScriptResult::Passed) return r;
        // Pixels from the lower-left corner to fractions of the window from its top-left.
        action.at = {pixels.x / static_cast<float>(Screen::width()),
                     1 - pixels.y / static_cast<float>(Screen::height())};
      }
      break;
  }
  std::string error;
  // The host explains a refusal in `error`, which is printed after the command's name.
  if (!host_.devices(action, error)) return Fail(step, fmt::format("{}: {}", name, error));
  return step.cmd == Cmd::GamepadConnect ? RunFrames(1) : ScriptResult::Passed;
}

// Looks before each frame and once more after the last, so a limit of 2 frames gives three looks,
// and a limit of 0 only checks the scene that is there now. A scene that is already active costs
// no frame.
ScriptResult Runner::WaitScene(const Step& step) {
  const std::string& name = step.args[0].text;
  for (long long i = 0;; ++i) {
    if (host_.world.ActiveScene() == name) return ScriptResult::Passed;
    if (i == step.frames) break;
    Frame();
    // Counts as passed although the scene never came; Run then ends the script because of quit_.
    if (quit_) return ScriptResult::Passed;
  }
  return Fail(step, fmt::format("expected scene {} within {} s, got {}", QuoteWord(name), FormatNumber(step.number),
                                QuoteWord(host_.world.ActiveScene())));
}

// Looks the object up afresh for every step that names it. Keeping the pointer between steps would
// not do, as the frames in between can destroy objects or change the scene.
ScriptResult Runner::ResolveObject(const Step& step, std::string_view objectName, GameObject*& object) {
  object = FindObject(host_.world, objectName);
  if (object) return ScriptResult::Passed;
  return Bad(step, fmt::format("no object {} in scene {}", QuoteWord(objectName), QuoteWord(host_.world.ActiveScene())));
}

// For a field from the pseudo table this passes with `component` null, because the object alone
// answers it. Callers must therefore test ref.pseudo before they use the component.
ScriptResult Runner::ResolveComponent(const Step& step, const MemberRef& ref, GameObject*& object,
                                      Component*& component) {
  component = nullptr;
  if (ScriptResult r = ResolveObject(step, ref.object, object); r != ScriptResult::Passed) return r;
  if (ref.pseudo) return ScriptResult::Passed;
  component = object->GetComponent(ref.component);
  if (component) return ScriptResult::Passed;
  return Bad(step, fmt::format("object {} has no component {}", QuoteWord(ref.object), ref.component));
}

// `ref` must name a field and not an operation, as one of the two getters is called without a
// further test.
ScriptResult Runner::ReadMember(const Step& step, const MemberRef& ref, Value& value) {
  GameObject* object = nullptr;
  Component* component = nullptr;
  if (ScriptResult r = ResolveComponent(step, ref, object, component); r != ScriptResult::Passed) return r;
  value = ref.pseudo ? ref.pseudo->get(*object) : ref.field->get(*component);
  return ScriptResult::Passed;
}

// Resolves the object, then parses the text against the live world, so that a value may name an
// object created during the run. Parsing by ref.type() gives the setter the kind it dereferences,
// and ParseStep has already refused fields without a setter.
ScriptResult Runner::Set(const Step& step) {
  const MemberRef& ref = step.member;
  GameObject* object = nullptr;
  Component* component = nullptr;
  if (ScriptResult r = ResolveComponent(step, ref, object, component); r != ScriptResult::Passed) return r;
  Value value;
  std::string error;
  if (!ParseValue(step.args[1].text, ref.type(), &host_.world, value, error)) {
    return Bad(step, fmt::format("{}: {}", ref.Label(), error));
  }
  if (ref.pseudo) {
    ref.pseudo->set(*object, value);
  } else {
    ref.field->set(*component, value);
  }
  return ScriptResult::Passed;
}

// Reads the field, then parses the expected text by the field's own type, so that Matches compares
// like with like: "1" is a number for a float field and text for a string field.
ScriptResult Runner::Expect(const Step& step) {
  const MemberRef& ref = step.member;
  Value actual;
  if (ScriptResult r = ReadMember(step, ref, actual); r != ScriptResult::Passed) return r;
  Value expected;
  std::string error;
  if (!ParseValue(step.args[1].text, ref.type(), &host_.world, expected, error)) {
    return Bad(step, fmt::format("{}: {}", ref.Label(), error));
  }
  if (Matches(expected, actual, step.tolerance)) return ScriptResult::Passed;
  // Mentioned only when the script gave a tolerance; the default applies without being shown.
  std::string within = step.tolerant ? fmt::format(" (within {})", FormatNumber(step.tolerance)) : "";
  return Fail(step, fmt::format("expected {} = {}{}, got {}", QuoteWord(step.args[0].text),
                                QuoteWord(FormatValue(expected)), within, QuoteWord(FormatValue(actual))));
}

// Resolves the first word of expect-active and expect-text. `object` must be null on entry, since
// it is tested after the two kinds of reference have been tried.
ScriptResult Runner::ObjectOperand(const Step& step, GameObject*& object) {
  const std::string& objectName = step.args[0].text;
  if (!step.hasMember) return ResolveObject(step, objectName, object);
  Value value;
  if (ScriptResult r = ReadMember(step, step.member, value); r != ScriptResult::Passed) return r;
  // get returns null unless the value holds that kind, so the other test is skipped. A component
  // reference stands for the object it sits on.
  if (GameObject* const* o = value.get<GameObject*>()) object = *o;
  if (Component* const* c = value.get<Component*>()) object = *c ? &(*c)->gameObject() : nullptr;
  if (object) return ScriptResult::Passed;
  // A failed expectation and not a malformed step: the field exists, but the game has left it
  // empty.
  return Fail(step, fmt::format("{} references no object", QuoteWord(objectName)));
}

// Goes by activeInHierarchy, whereas tree prints the object's own activeSelf flag, so the two can
// differ for the same object.
ScriptResult Runner::ExpectActive(const Step& step) {
  GameObject* object = nullptr;
  if (ScriptResult r = ObjectOperand(step, object); r != ScriptResult::Passed) return r;
  bool active = object->activeInHierarchy();
  if (active == step.flag) return ScriptResult::Passed;
  const std::string& objectName = step.args[0].text;
  return Fail(step, fmt::format("expected {} {}, got {}", QuoteWord(objectName), step.flag ? "active" : "inactive",
                                active ? "active" : "inactive"));
}

// Takes the first component that has a string field named "text", whatever its type, and compares
// the whole text exactly. Later components are not tried, even when the first does not match.
ScriptResult Runner::ExpectText(const Step& step) {
  GameObject* object = nullptr;
  if (ScriptResult r = ObjectOperand(step, object); r != ScriptResult::Passed) return r;
  for (const auto& component : object->components()) {
    const ComponentTypeInfo* type = component->typeInfo();
    // A component without type information is passed over, as is one whose "text" field is not a
    // string.
    const FieldInfo* field = type ? type->FindField("text") : nullptr;
    if (!field || field->type.kind != ValueKind::String) continue;
    Value value = field->get(*component);
    const std::string& expected = step.args[1].text;
    if (*value.get<std::string>() == expected) return ScriptResult::Passed;
    return Fail(step, fmt::format("expected {}:{}.text = {}, got {}", FormatObject(object), type->name,
                                  QuoteWord(expected), QuoteWord(*value.get<std::string>())));
  }
  return Bad(step, fmt::format("object {} has no component with a text field", QuoteWord(FormatObject(object))));
}

// Parses the words again, this time with the live world, and hands them over in parameter order.
// ParseStep has matched the number of words with the parameters, so args[i + 1] exists. What the
// operation does shows only through later steps, as no frame is run here.
ScriptResult Runner::Call(const Step& step) {
  const MemberRef& ref = step.member;
  GameObject* object = nullptr;
  Component* component = nullptr;
  if (ScriptResult r = ResolveComponent(step, ref, object, component); r != ScriptResult::Passed) return r;
  std::vector<Value> args;
  for (size_t i = 0; i < ref.op->params.size(); ++i) {
    Value arg;
    std::string error;
    if (!ParseValue(step.args[i + 1].text, ref.op->params[i], &host_.world, arg, error)) {
      return Bad(step, fmt::format("argument {} of {}.{}: {}", i + 1, ref.component, ref.member, error));
    }
    args.push_back(std::move(arg));
  }
  // A false result is treated as a mistake in the script: the arguments parsed but were not
  // accepted.
  if (CallOperation(*component, *ref.op, args)) return ScriptResult::Passed;
  return Bad(step, fmt::format("the arguments do not fit {}.{}", ref.component, ref.member));
}

// Unlike call, this checks neither the message name nor the argument's type against the registry.
// Without a third word the argument stays an empty Value.
ScriptResult Runner::Send(const Step& step) {
  GameObject* object = nullptr;
  if (ScriptResult r = ResolveObject(step, step.args[0].text, object); r != ScriptResult::Passed) return r;
  Value arg;
  std::string error;
  // The word itself is passed, not just its text, because its quotes decide whether it may be read
  // as a number or an object.
  if (step.args.size() > 2 && !ParseUntypedValue(step.args[2], &host_.world, arg, error)) return Bad(step, error);
  // No receiver is fine, as for the game's own messages.
  object->SendMessage(step.args[1].text, arg);
  return ScriptResult::Passed;
}

// Prints the scene's name, then one line per object, inactive ones included. The indent is two
// blanks for a root and two more for each level, so a grandchild has six.
void Runner::Tree() {
  std::ostream& out = host_.out;
  out << "scene " << QuoteWord(host_.world.ActiveScene()) << '\n';
  VisitObjects(host_.world, [&](GameObject& o, int depth) {
    out << std::string(static_cast<size_t>(depth) * 2 + 2, ' ') << QuoteWord(o.name())
        << (o.activeSelf() ? " (active)" : " (inactive)");
    // The first component follows a colon and the later ones a comma; an object with no components
    // gets neither.
    const char* separator = ": ";
    for (const auto& component : o.components()) {
      out << separator << component->typeName() << (component->enabled() ? "" : " (disabled)");
      separator = ", ";
    }
    out << '\n';
    // Returning false keeps the walk going to the last object.
    return false;
  });
}

}  // namespace
}  // namespace script

// Runs a script that is already in memory and returns the ScriptResult as an int; `fileLabel` is
// only used in messages. The host is checked first, because waits are turned into frames by
// multiplying with fps: a rate of 0 would make each of them last no time at all.
int RunScriptText(std::string_view text, std::string_view fileLabel, ScriptHost& host) {
  if (!host.runFrame || !std::isfinite(host.fps) || host.fps <= 0) {
    host.err << fileLabel << ": the script host has no frame runner or no positive fps\n";
    return static_cast<int>(ScriptResult::Malformed);
  }
  script::Runner runner(host, fileLabel);
  // A single malformed line keeps the whole script from running, so the game is not left halfway
  // through it.
  if (!runner.Parse(text)) return static_cast<int>(ScriptResult::Malformed);
  return static_cast<int>(runner.Run());
}

// Reads the whole file before anything runs. Opened as binary, the text keeps its carriage
// returns, which SplitLine treats as blanks outside quotes.
int RunScriptFile(const std::filesystem::path& file, ScriptHost& host) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) {
    host.err << file.string() << ": cannot open the script\n";
    return static_cast<int>(ScriptResult::Malformed);
  }
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Tells a read error from the normal end of the file, so that a script cut short is not run as
  // if it were complete.
  if (in.bad()) {
    host.err << file.string() << ": cannot read the script\n";
    return static_cast<int>(ScriptResult::Malformed);
  }
  return RunScriptText(text, file.string(), host);
}

}  // namespace hw
