// The shell reports a file it cannot start in a message box of its own. Nobody would click it
// under Xvfb, so a test that may cause one closes each while it lives, and counts them.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

namespace e2e {

class ShellErrorBoxCloser {
 public:
  ShellErrorBoxCloser() : thread_([this] { Loop(); }) {}
  ~ShellErrorBoxCloser() {
    stop_ = true;
    thread_.join();
  }
  ShellErrorBoxCloser(const ShellErrorBoxCloser&) = delete;
  ShellErrorBoxCloser& operator=(const ShellErrorBoxCloser&) = delete;

  int Closed() const { return closed_; }

 private:
  void Loop() {
    while (!stop_) {
      HWND box = FindWindowA("#32770", "Error");
      if (box) {
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        for (int i = 0; i < 250 && IsWindow(box); ++i) Sleep(20);
        ++closed_;
      }
      Sleep(20);
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<int> closed_{0};
  std::thread thread_;
};

}  // namespace e2e
