// Centring a dialog on the desktop: rounding down, and never off the top left corner.
#include "dialogs/centring.h"

#include <gtest/gtest.h>

namespace {

TEST(CentringTest, CentresAndRoundsDown) {
  struct Case {
    DesktopRect desktop;
    int width;
    int height;
    int x;
    int y;
  } cases[] = {
      {{0, 0, 800, 600}, 300, 200, 250, 200},    {{0, 0, 800, 600}, 301, 201, 249, 199},
      {{0, 0, 800, 600}, 800, 600, 0, 0},     // as large as the screen
      {{0, 0, 800, 600}, 1000, 700, 0, 0},    // larger: top left, never negative
      {{0, 0, 800, 600}, 1000, 100, 0, 250},  // each axis on its own
      {{100, 50, 900, 650}, 300, 200, 350, 250}, {{100, 50, 900, 650}, 900, 900, 100, 50},
  };
  for (const Case& c : cases) {
    DialogOrigin origin = CentredOrigin(c.desktop, c.width, c.height);
    EXPECT_EQ(origin.x, c.x) << c.width << "x" << c.height;
    EXPECT_EQ(origin.y, c.y) << c.width << "x" << c.height;
  }
}

}  // namespace
