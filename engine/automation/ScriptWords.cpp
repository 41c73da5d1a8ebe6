// Words and values: how a script line splits into words, and the one text form of a
// value that get prints and set, expect and call read.
#include "engine/automation/ScriptWords.h"

#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <span>
#include <variant>

namespace hw::script {
namespace {

// A carriage return counts as a blank, so a line that ends in "\r\n" and was cut at '\n' does not
// carry the '\r' into its last word.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Decides whether `text` would survive SplitLine bare. An empty text would vanish, a blank would
// cut it in two, and '#' would start a comment. `alsoSpecial` adds the characters that matter in a
// narrower place: FormatElement passes ",[]()" because SplitTopLevel gives those a meaning inside
// a list.
bool NeedsQuotes(std::string_view text, std::string_view alsoSpecial) {
  if (text.empty() || text.front() == '~') return true;  // '~' would read as a tolerance
  for (char c : text) {
    if (IsBlank(c) || c == '\n' || c == '"' || c == '\\' || c == '#') return true;
    if (alsoSpecial.find(c) != std::string_view::npos) return true;
  }
  return false;
}

// The five escapes written here are the same five that SplitLine reads back, so both switches must
// change together: SplitLine refuses an escape it does not know. Other bytes go through as they
// are. Example: a"b becomes "a\"b".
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

// Splits the inside of a list or argument group at top-level commas, keeping quoted
// parts and parenthesised vectors whole.
bool SplitTopLevel(std::string_view text, std::vector<std::string_view>& parts, std::string& error) {
  // `parts` receives views into `text`, so they last only as long as the text behind them. For
  // a,"b,c",(1,2) the commas inside the quotes and at depth 1 are passed over, which leaves three
  // parts. On failure `parts` may hold the pieces found so far.
  parts.clear();
  // Empty text means no parts, so "[]" is an empty list and "()" an empty argument group. Without
  // this the last push would add one empty part. In "a," the part after the comma does count, as
  // an empty second one.
  if (text.empty()) return true;
  int depth = 0;
  bool inQuote = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inQuote) {
      if (c == '\\') {
        // Steps over the escaped character, so that \" does not end the quote. A backslash at the
        // very end leaves inQuote set, and the check after the loop reports it.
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
      // A closer without an opener leaves depth at -1, which the test below the loop turns into
      // the same error as a missing closer.
      if (--depth < 0) break;
    } else if (c == ',' && depth == 0) {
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
  // Text that does not start with a quote is taken literally, including blanks around it and
  // quotes further in. Only a leading quote hands the piece to SplitLine, which decodes the
  // escapes.
  if (piece.empty() || piece.front() != '"') {
    out = std::string(piece);
    return true;
  }
  std::vector<Word> words;
  if (!SplitLine(piece, words, error)) return false;
  // The whole piece has to be one quoted text. "a" "b" gives two words, and "a"b gives one word
  // but does not end in a quote, so both are refused rather than joined or cut.
  if (words.size() != 1 || piece.back() != '"') {
    error = fmt::format("malformed quoted element {}", piece);
    return false;
  }
  out = std::move(words.front().text);
  return true;
}

bool IsVectorKind(ValueKind k) { return k == ValueKind::Vec2 || k == ValueKind::Vec3 || k == ValueKind::Vec4; }

// Writes one value so that SplitTopLevel and UnquoteElement can take it apart again. A vector
// (1,2) gets parentheses because its own comma would otherwise read as a separator. A text such as
// a,b is quoted for the same reason.
std::string FormatElement(const Value& v) {
  std::string text = FormatValue(v);
  if (IsVectorKind(v.kind())) return "(" + text + ")";
  if (v.kind() == ValueKind::String || v.kind() == ValueKind::Object || v.kind() == ValueKind::Component ||
      v.kind() == ValueKind::Asset) {
    if (NeedsQuotes(text, ",[]()")) return Quote(text);
  }
  return text;
}

// The separator is a bare comma with no space after it: a space outside quotes would make
// SplitLine cut the list into several words.
std::string FormatElements(std::span<const Value> values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += FormatElement(values[i]);
  }
  return out;
}

// Accepts "1,2" and "(1,2)" alike, since FormatValue writes a lone vector without parentheses and
// FormatElement writes one inside a list with them. Components already read stay in `out` when a
// later one fails, which is why ParseVectorValue parses into a local first.
template <int N>
bool ParseVector(std::string_view text, glm::vec<N, float>& out, std::string& error) {
  std::string_view inner = text;
  if (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')') inner = inner.substr(1, inner.size() - 2);
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the end so that the last component is stored by the same branch as the
  // others. Empty text therefore gives one empty part, not zero, and fails the count below.
  for (size_t i = 0; i <= inner.size(); ++i) {
    if (i == inner.size() || inner[i] == ',') {
      parts.push_back(inner.substr(start, i - start));
      start = i + 1;
    }
  }
  if (static_cast<int>(parts.size()) != N) {
    // Indexed by N itself; the two empty entries only fill the places 0 and 1.
    static constexpr const char* kForms[] = {"", "", "x,y", "x,y,z", "x,y,z,w"};
    error = fmt::format("expected a {}-vector {}, got {}", N, kForms[N], QuoteWord(text));
    return false;
  }
  for (int i = 0; i < N; ++i) {
    double d = 0;
    if (!ParseFloatValue(parts[static_cast<size_t>(i)], d, error)) {
      // The inner message is read before `error` is overwritten, so the result names the whole
      // vector first and then the component that failed.
      error = fmt::format("expected a {}-vector, got {}: {}", N, QuoteWord(text), error);
      return false;
    }
    out[i] = static_cast<float>(d);
  }
  return true;
}

// `out` is left as it was when the text is not an N-vector.
template <int N>
bool ParseVectorValue(std::string_view text, Value& out, std::string& error) {
  glm::vec<N, float> v{};
  if (!ParseVector(text, v, error)) return false;
  out = Value(v);
  return true;
}

// Turns text into an object pointer. "none" is tested before the world, so a null reference can be
// read with no scene running, while a real name needs one. A name that is not found is an error
// and does not quietly become null.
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

bool ParseHandler(std::string_view text, const World* world, Handler& out, std::string& error) {
  if (text == "none") {
    out = Handler{};
    return true;
  }
  std::string_view head = text;
  std::string_view argText;
  bool hasArgs = false;
  // The arguments are cut off at the first '(' before the colon is searched for, so a ':' or '.'
  // inside an argument cannot be taken for part of the head.
  if (size_t open = text.find('('); open != std::string_view::npos) {
    if (text.back() != ')') {
      error = fmt::format("expected OBJECT:Component.Operation(ARGS), got {}", QuoteWord(text));
      return false;
    }
    head = text.substr(0, open);
    // Drops both parentheses. The text ends in ')' here and '(' comes before it, so the length
    // cannot fall below zero.
    argText = text.substr(open + 1, text.size() - open - 2);
    hasArgs = true;
  }
  // The last colon splits object from member, which lets an object name hold a colon itself. The
  // dot is searched for after that colon, so dots in the object's path do no harm. The tests that
  // follow refuse an empty object, component or operation.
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
  // ParseObjectRef accepts "none" as a null object, but a handler with a null target has nothing
  // to call.
  if (!handler.target) {
    error = "a handler needs a target object";
    return false;
  }
  std::vector<std::string_view> parts;
  if (hasArgs && !SplitTopLevel(argText, parts, error)) return false;
  // Without parentheses `parts` stays empty, so Door.Open and Door.Open() both count as zero
  // arguments. There are no default values: the count has to match exactly.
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

// Reads [a,b,...] by cutting at top-level commas and sending each piece back through ParseValue.
// The length test comes first because front() and back() need at least one character. The list is
// built in a local, so one bad element leaves `out` untouched.
bool ParseList(std::string_view text, const FieldType& type, const World* world, Value& out, std::string& error) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
    error = fmt::format("expected a list [a,b,...] of {}, got {}", KindName(type.element), QuoteWord(text));
    return false;
  }
  std::vector<std::string_view> parts;
  if (!SplitTopLevel(text.substr(1, text.size() - 2), parts, error)) return false;
  // The element type is a copy of the list's type with the kind moved down one level. Copying
  // keeps whatever else the field type carries, such as which component is wanted, which
  // ConvertValue needs for a list of components.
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

// The tolerance is inclusive: 1.0 and 1.5 are near at 0.5. NaN needs its own line because each
// comparison with it is false. Equal values return early because infinity minus infinity is NaN,
// which would fail the last test.
bool Near(double expected, double actual, double tolerance) {
  if (std::isnan(expected) || std::isnan(actual)) return std::isnan(expected) && std::isnan(actual);
  if (expected == actual) return true;  // equal infinities
  return std::fabs(expected - actual) <= tolerance;
}

}  // namespace

std::string FormatNumber(double d) {
  // The range test comes before the cast because narrowing a finite double beyond the float range
  // is undefined. NaN and infinities skip the block and print as doubles.
  if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(FLT_MAX)) {
    float f = static_cast<float>(d);
    if (static_cast<double>(f) == d) return fmt::format("{}", f);
  }
  return fmt::format("{}", d);
}

bool ParseDouble(std::string_view text, double& out) {
  // from_chars accepts a leading minus but not a plus, so the plus is removed by hand.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // Reading has to stop exactly at the end: "1.5x" stops at the x and is refused. from_chars skips
  // no leading blanks either, so " 1" fails too.
  return ec == std::errc() && ptr == end;
}

// Infinity and NaN pass, since a float can hold them. 1e39 is a valid double beyond FLT_MAX and
// gets the range message, while 1e400 does not fit a double at all and already fails in
// ParseDouble.
bool ParseFloatValue(std::string_view text, double& out, std::string& error) {
  if (!ParseDouble(text, out)) {
    error = fmt::format("expected a number, got {}", QuoteWord(text));
    return false;
  }
  if (std::isfinite(out) && std::fabs(out) > static_cast<double>(FLT_MAX)) {
    error = fmt::format("number {} is out of range", text);
    return false;
  }
  return true;
}

bool ParseIntValue(std::string_view text, int& out, std::string& error) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, out);
  // "2.5" stops at the dot, so it is no integer even though its first digit was read. 3000000000
  // is all digits but too large for an int, and gets the message that says so.
  if (digits.empty() || ec != std::errc() || ptr != end) {
    error = ec == std::errc::result_out_of_range
                ? fmt::format("integer {} is out of range (32-bit)", text)
                : fmt::format("expected an integer, got {}", QuoteWord(text));
    return false;
  }
  return true;
}

// Gives the text that ParseObjectRef turns back into this same object. With two roots called Lamp,
// the lookup of "Lamp" finds the first, so the second prints as "/Lamp". The lookup runs for each
// root printed.
std::string FormatObject(const GameObject* object) {
  if (!object) return "none";
  std::string path = object->Path();
  // A bare name means the first object of that name; mark a root that is not it.
  if (path.find('/') == std::string::npos && FindObject(object->world(), path) != object) return "/" + path;
  return path;
}

// Quoted and bare parts that touch form one word: a"b c"d gives the word ab cd, with `quoted` set
// for the whole of it. That flag is how ParseUntypedValue tells the text "12" from the number 12.
// On an error `words` keeps the words finished before it.
bool SplitLine(std::string_view line, std::vector<Word>& words, std::string& error) {
  words.clear();
  Word current;
  bool inWord = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      size_t open = i;
      bool closed = false;
      // Set at the opening quote and not at the first character, so that "" still yields a word,
      // an empty one.
      inWord = true;
      current.quoted = true;
      // Shares `i` with the outer loop and stops on the closing quote, which the outer loop then
      // steps over.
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
        // A backslash as the last character of the line escapes nothing. Leaving the loop with
        // `closed` still false reports it as an unterminated quote.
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
    // A '#' outside quotes ends the line even in the middle of a word: a#b gives the word a.
    if (c == '#') break;
    if (IsBlank(c)) {
      if (inWord) words.push_back(std::move(current));
      // A moved-from word has no defined text, and `quoted` would still be set, so the next word
      // starts from a fresh one.
      current = Word{};
      inWord = false;
      continue;
    }
    inWord = true;
    current.text += c;
  }
  if (inWord) words.push_back(std::move(current));
  return true;
}

std::string QuoteWord(std::string_view text) { return NeedsQuotes(text, {}) ? Quote(text) : std::string(text); }

// A text comes out raw here, with no quotes: a caller that puts it into a line needs QuoteWord,
// while texts inside lists and arguments get their quotes from FormatElement.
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
    // A component prints as the object that carries it. ParseValue finds the component again from
    // that object and the field's type, so the text does not say which component it was.
    std::string operator()(Component* c) const { return c ? FormatObject(&c->gameObject()) : "none"; }
    std::string operator()(const AssetRef& a) const { return a.empty() ? "none" : a.path; }
    // The brackets by fmt::format, not `"(" + text + ")"`: GCC 12 at -O3 calls that
    // concatenation an overlapping copy of 2^63 bytes (a false -Wrestrict).
    std::string operator()(const Handler& h) const {
      if (h.empty()) return "none";
      std::string out = fmt::format("{}:{}.{}", FormatObject(h.target), h.component, h.operation);
      if (!h.args.empty()) out += fmt::format("({})", FormatElements(h.args));
      return out;
    }
    std::string operator()(const Value::List& list) const { return fmt::format("[{}]", FormatElements(list)); }
  };
  return std::visit(Visitor{}, value.v);
}

// The kinds whose text names something in a running scene. ParseObjectRef refuses such text
// without a world, "none" excepted.
bool NeedsScene(const FieldType& type) {
  auto needs = [](ValueKind k) {
    return k == ValueKind::Object || k == ValueKind::Component || k == ValueKind::Handler;
  };
  return needs(type.kind) || (type.kind == ValueKind::List && needs(type.element));
}

// Reads `text` as exactly the type asked for and guesses nothing: for a String field "none", "12"
// and an empty text are all just text. Whether the word was quoted plays no part here, unlike in
// ParseUntypedValue.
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
    case ValueKind::Vec2: return ParseVectorValue<2>(text, out, error);
    case ValueKind::Vec3: return ParseVectorValue<3>(text, out, error);
    case ValueKind::Vec4: return ParseVectorValue<4>(text, out, error);
    case ValueKind::Object: {
      GameObject* object = nullptr;
      if (!ParseObjectRef(text, world, object, error)) return false;
      out = Value(object);
      return true;
    }
    case ValueKind::Component: {
      GameObject* object = nullptr;
      if (!ParseObjectRef(text, world, object, error)) return false;
      if (!object) {
        // The null is stored as a component pointer, not as an object, so the value has the
        // field's own kind. Matches compares kinds before contents and would call the two
        // different.
        out = Value(static_cast<Component*>(nullptr));
        return true;
      }
      if (!ConvertValue(Value(object), type, out)) {
        error = fmt::format("object {} has no component for a {}", QuoteWord(text), type.Describe());
        return false;
      }
      return true;
    }
    case ValueKind::Asset:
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
  error = "unsupported value type";
  return false;
}

// Guesses a type from the look of the word, and the order of the tests decides: quoted text, none,
// booleans, integer, float, vector, object path, then plain text. So 3 is an Int, 3.0 a Float, 1,2
// a Vec2 and "3" in quotes a text.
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
  // Looking at the first character keeps words such as inf and nan, which from_chars would read as
  // numbers, as plain text.
  bool numeric = !text.empty() && (std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-' ||
                                   text.front() == '+' || text.front() == '.');
  if (numeric) {
    int i = 0;
    double d = 0;
    // The integer is tried first because the float reader would accept it too. A failure here only
    // means trying the next form, so its message is dropped: 3000000000 is too large for an int
    // and becomes a Float.
    if (ParseIntValue(text, i, ignored)) {
      out = Value(i);
      return true;
    }
    if (ParseFloatValue(text, d, ignored)) {
      out = Value(d);
      return true;
    }
    auto commas = std::count(text.begin(), text.end(), ',');
    if ((commas == 1 && ParseVectorValue<2>(text, out, ignored)) ||
        (commas == 2 && ParseVectorValue<3>(text, out, ignored)) ||
        (commas == 3 && ParseVectorValue<4>(text, out, ignored))) {
      return true;
    }
  }
  // From here a failure is final: a word with a slash or a leading '@' is meant as an object, so a
  // wrong path is reported and not passed on as text.
  if (text.front() == '/' || text.front() == '@' || text.find('/') != std::string_view::npos) {
    GameObject* object = nullptr;
    if (!ParseObjectRef(text, world, object, error)) return false;
    out = Value(object);
    return true;
  }
  out = Value(word.text);
  return true;
}

std::string UnknownName(std::string_view what, std::string_view name, std::span<const std::string_view> known) {
  return fmt::format("unknown {} {} (known: {})", what, QuoteWord(name),
                     JoinNames(known, [](std::string_view n) { return QuoteWord(n); }));
}

bool ToleranceApplies(const FieldType& type) {
  auto numeric = [](ValueKind k) { return k == ValueKind::Int || k == ValueKind::Float || IsVectorKind(k); };
  return numeric(type.kind) || (type.kind == ValueKind::List && numeric(type.element));
}

// Numbers are compared before kinds, so an expected 3 matches an actual 3.0. Past the kind test
// both values hold the same alternative, which is what lets the switch dereference each get()
// without a check.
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
  auto vectors = [&](auto ev, auto av) {
    for (int i = 0; i < ev.length(); ++i) {
      if (!Near(ev[i], av[i], tolerance)) return false;
    }
    return true;
  };
  auto lists = [&](std::span<const Value> el, std::span<const Value> al) {
    if (el.size() != al.size()) return false;
    for (size_t i = 0; i < el.size(); ++i) {
      // Elements go through the full comparison again, so a list may mix integers and floats and
      // still match, and the tolerance reaches handler arguments too.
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

}  // namespace hw::script
