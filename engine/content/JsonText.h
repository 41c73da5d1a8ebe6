#pragma once
// JSON text read from a file the game did not write (scenes, templates, clips, the
// player's bindings): one parse for all of them, which turns every way the text can be
// wrong into a message instead of an exception.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace hw {

/// nlohmann's message without its "[json.exception...] " tag.
std::string JsonErrorText(std::string_view what);

/// The parsed document (`Json` is nlohmann::json, or nlohmann::ordered_json to keep the
/// file's order of keys), or none with `error` set to what is wrong and where ("parse
/// error at line 3, column 7: ...", "number overflow parsing '1e400'"). Never throws for
/// any text: a number too large for a double is nlohmann's out_of_range, not a
/// parse_error, and is caught too.
template <class Json = nlohmann::json>
std::optional<Json> ParseJsonText(std::string_view text, std::string& error) {
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    error = JsonErrorText(e.what());
    return std::nullopt;
  }
}

}  // namespace hw
