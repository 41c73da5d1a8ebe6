/*
 * Keeps process-wide state behind free functions: the opener and store links in one function-local
 * static, built on first use, and the quit request in an atomic flag. OpenUrl tests the address
 * before anything else, so a refused one never reaches the opener.
 */
#include "platform/System.h"

#include "platform/Log.h"

#include <atomic>

namespace hw {

namespace {
struct SystemState {
  std::function<void(std::string_view)> opener;
  StoreLinks links;
};
SystemState& State() {
  static SystemState state;
  return state;
}
std::atomic<bool> quitRequested{false};
}  // namespace

void OpenUrl(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    log::Error("refusing to open \"{}\": only plain http, https and market addresses are opened", url);
    return;
  }
  if (!State().opener) {
    // Headless, or no system opener: the address is only written down.
    log::Info("open link: {}", url);
    return;
  }
  State().opener(url);
}

void SetUrlOpener(std::function<void(std::string_view url)> opener) { State().opener = std::move(opener); }

// Only raises the flag, which stays up until ClearQuitRequest; stopping is left to whoever polls
// QuitRequested.
void Quit() { quitRequested = true; }
bool QuitRequested() { return quitRequested; }
void ClearQuitRequest() { quitRequested = false; }

const StoreLinks& GetStoreLinks() { return State().links; }
void SetStoreLinks(StoreLinks links) { State().links = std::move(links); }

}  // namespace hw
