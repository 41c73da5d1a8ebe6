/*
 * Strips nlohmann's bracketed tag from an exception message; text without the tag comes back
 * unchanged.
 */
#include "engine/content/JsonText.h"

namespace hw {

std::string JsonErrorText(std::string_view what) {
  if (const size_t tagEnd = what.find("] "); what.starts_with("[json.exception") && tagEnd != what.npos) {
    what.remove_prefix(tagEnd + 2);
  }
  return std::string(what);
}

}  // namespace hw
