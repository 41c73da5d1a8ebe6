#pragma once
// Opening an address with the desktop's own opener (xdg-open), for the windowed game.
#include <string_view>

namespace hw {

/// Starts `xdg-open URL` as a new process, the address as its one argument (no shell
/// ever sees it), and returns at once. Finished openers are reaped on later calls and
/// at exit. A failure to start is logged naming the address. The caller checks the
/// address first (OpenUrl does).
void OpenWithDesktop(std::string_view url);

}  // namespace hw
