#pragma once
// The operating system's services the game uses: opening a link (a store page) and
// ending the application, plus the store links themselves as settings.
#include <functional>
#include <string>
#include <string_view>

namespace hw {

/// Whether `url` is an address the game may hand to the system: an absolute http://,
/// https:// or market:// address (the scheme in any letter case) with something after
/// the scheme, at most 2048 characters, with no spaces, control characters, quotes,
/// backslashes or angle brackets. Anything else could be taken by the opener as an
/// option or a file, so it is refused.
inline bool IsOpenableUrl(std::string_view url) {
  if (url.size() > 2048) return false;
  auto startsWith = [url](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != scheme[i]) return false;
    }
    return true;
  };
  if (!startsWith("http://") && !startsWith("https://") && !startsWith("market://")) return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '`') return false;
  }
  return true;
}

/// Opens `url` in the system's browser or store app and returns at once; the game goes
/// on running. The address goes to the system's opener (xdg-open on Linux) as one
/// argument of a new process, never through a shell. An address that IsOpenableUrl
/// refuses logs an error naming it and opens nothing; so does a failure to start the
/// opener. Headless, nothing is opened: the address is written to the log (Info).
void OpenUrl(std::string_view url);

/// Engine and tests: replaces what OpenUrl does with a checked address (an empty
/// function restores the system's opener, or the log line headless). Refused addresses
/// never reach it.
void SetUrlOpener(std::function<void(std::string_view url)> opener);

/// Asks the application to end. The current frame runs to its end (so writes of this
/// frame are done and components get their destroyed calls as the scene goes), then the
/// main loop stops and the program exits with status 0. Repeated calls change nothing.
void Quit();
/// Whether Quit was called (the main loop's test at the end of each frame).
bool QuitRequested();
/// Engine and tests: forgets an earlier Quit.
void ClearQuitRequest();

/// The store pages the menus link to. The defaults below stand until the engine's
/// settings replace them at start.
struct StoreLinks {
  /// The game's own page ("Rate").
  std::string rate = "https://play.google.com/store/apps/details?id=com.hellwave.game";
  /// "Vantro": the same page as `rate` unless set otherwise.
  std::string vantro = "https://play.google.com/store/apps/details?id=com.hellwave.game";
  /// The maker's page listing its other games ("More").
  std::string more = "https://play.google.com/store/apps/developer?id=Hellwave";
};

const StoreLinks& GetStoreLinks();
/// Engine: from the settings at start. Addresses that IsOpenableUrl refuses are logged
/// by name and the default kept for them.
void SetStoreLinks(StoreLinks links);

}  // namespace hw
