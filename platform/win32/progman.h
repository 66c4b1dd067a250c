// TProgman: the DDE client of the shell's program-group manager. One object, created at program
// entry, owns the DDE registration and the one conversation for the whole process.
#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <ddeml.h>

constexpr const char* kProgmanService = "PROGMAN";
constexpr DWORD kProgmanTimeoutMs = 1000;

class TProgman {
 public:
  // Registers as a DDE client and connects to `service` (topic the same); "PROGMAN" unless a
  // test names its own server. Failures leave the object unconnected.
  explicit TProgman(const char* service = kProgmanService);
  ~TProgman();
  TProgman(const TProgman&) = delete;
  TProgman& operator=(const TProgman&) = delete;

  bool Initialize();
  bool Connect();
  bool Execute(const char* command, const char* arguments);
  bool Connected() const { return Conv != nullptr; }

  static HDDEDATA CALLBACK CallBack(UINT type, UINT format, HCONV conversation, HSZ string1,
                                    HSZ string2, HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);
  // The one object, for the callback, which the system calls without one.
  static TProgman* Instance;

 private:
  DWORD InstId = 0;
  HCONV Conv = nullptr;
  HSZ ServiceName = nullptr;
  HSZ TopicName = nullptr;
  PFNCALLBACK CallBackProc = nullptr;
  const char* service_;
};
