/*
 * Holds the one screen size and dpi shared by the whole process; sizes below 1 become 1, and a dpi
 * of 0 or less becomes 96.
 */
#include "platform/Screen.h"

namespace hw {

namespace {
struct ScreenSize {
  int width = 1280;
  int height = 720;
  float dpi = 96;
};
ScreenSize& Current() {
  static ScreenSize size;
  return size;
}
}  // namespace

int Screen::width() { return Current().width; }
int Screen::height() { return Current().height; }
float Screen::dpi() { return Current().dpi; }

void Screen::SetSize(int width, int height, float dpi) {
  Current().width = width < 1 ? 1 : width;
  Current().height = height < 1 ? 1 : height;
  Current().dpi = dpi > 0 ? dpi : 96;
}

}  // namespace hw
