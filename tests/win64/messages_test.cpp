// PumpMessages: drains the queue, never waits, and is not stopped by WM_QUIT.
#include "platform/messages.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

constexpr UINT kCountedMessage = WM_APP + 1;
int counted = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCountedMessage) ++counted;
  return DefWindowProcA(window, message, wParam, lParam);
}

class Pump : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CountingProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TallowPumpTest";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "TallowPumpTest", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    PumpMessages();
    counted = 0;
  }
  void TearDown() override { DestroyWindow(window_); }

  bool QueueEmpty() {
    MSG msg;
    return !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }

  HWND window_ = nullptr;
};

TEST_F(Pump, ReturnsAtOnceWithAnEmptyQueue) {
  ASSERT_TRUE(QueueEmpty());
  PumpMessages();
  EXPECT_EQ(counted, 0);
}

TEST_F(Pump, DispatchesEveryPostedMessageAndLeavesTheQueueEmpty) {
  for (int i = 0; i < 3; ++i) PostMessageA(window_, kCountedMessage, 0, 0);
  PumpMessages();
  EXPECT_EQ(counted, 3);
  EXPECT_TRUE(QueueEmpty());
}

TEST_F(Pump, GoesOnPastAQuitMessage) {
  PostMessageA(window_, kCountedMessage, 0, 0);
  PostMessageA(window_, WM_QUIT, 0, 0);
  PostMessageA(window_, kCountedMessage, 0, 0);
  PostQuitMessage(0);
  PostMessageA(window_, kCountedMessage, 0, 0);
  PumpMessages();
  EXPECT_EQ(counted, 3);
  EXPECT_TRUE(QueueEmpty());
}

}  // namespace
