// TProgman against a DDE server of the test's own, on a thread of its own: the exact bytes of
// an execute, and a conversation the server ends.
#include "platform/win32/progman.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kService = "TallowProgmanTest";

struct Server {
  DWORD instance = 0;
  HSZ service = nullptr;
  std::vector<std::string> executes;
};
Server* TheServer = nullptr;

HDDEDATA CALLBACK ServerCallBack(UINT type, UINT, HCONV, HSZ topic, HSZ service, HDDEDATA data,
                                 ULONG_PTR, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      return reinterpret_cast<HDDEDATA>(TRUE);
    case XTYP_EXECUTE: {
      DWORD size = DdeGetData(data, nullptr, 0, 0);
      std::string bytes(size, '\0');
      DdeGetData(data, reinterpret_cast<LPBYTE>(&bytes[0]), size, 0);
      TheServer->executes.push_back(bytes);
      return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    default:
      (void)topic;
      (void)service;
      return nullptr;
  }
}

// Runs the server's message loop until told to stop.
DWORD WINAPI ServerThread(void* ready) {
  Server* server = TheServer;
  DdeInitializeA(&server->instance, ServerCallBack, APPCLASS_STANDARD | CBF_SKIP_ALLNOTIFICATIONS,
                 0);
  server->service = DdeCreateStringHandleA(server->instance, kService, CP_WINANSI);
  DdeNameService(server->instance, server->service, nullptr, DNS_REGISTER);
  SetEvent(static_cast<HANDLE>(ready));
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  DdeNameService(server->instance, server->service, nullptr, DNS_UNREGISTER);
  DdeFreeStringHandle(server->instance, server->service);
  DdeUninitialize(server->instance);
  return 0;
}

// Drains this thread's queue for a while: DDE talks through window messages.
void Pump(int milliseconds) {
  DWORD end = GetTickCount() + milliseconds;
  while (GetTickCount() < end) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(10);
  }
}

TEST(Progman, SendsTheExecuteStringWithItsZeroAndStopsWhenTheServerLeaves) {
  Server server;
  TheServer = &server;
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD threadId = 0;
  HANDLE thread = CreateThread(nullptr, 0, ServerThread, ready, 0, &threadId);
  ASSERT_EQ(WaitForSingleObject(ready, 5000), WAIT_OBJECT_0);
  {
    TProgman progman(kService);
    ASSERT_TRUE(progman.Connected());
    EXPECT_TRUE(progman.Execute("CreateGroup", "Tools"));
    EXPECT_TRUE(progman.Execute("AddItem", "c:\\a.exe,\"A (1)\""));
    ASSERT_EQ(server.executes.size(), 2u);
    EXPECT_EQ(server.executes[0], std::string("[CreateGroup(Tools)]\0", 21));
    EXPECT_EQ(server.executes[1], std::string("[AddItem(c:\\a.exe,\"A (1)\")]\0", 28));
    // The server goes away and ends the conversation: later executes send nothing.
    PostThreadMessageA(threadId, WM_QUIT, 0, 0);
    // (Wine does not always tell the client, so the transaction's failure is what counts.)
    Pump(300);
    EXPECT_FALSE(progman.Execute("ShowGroup", "Tools"));
    EXPECT_EQ(server.executes.size(), 2u);
  }
  WaitForSingleObject(thread, 5000);
  // No server at all: nothing to connect to, every execute fails at once.
  TProgman lonely("TallowNoSuchService");
  EXPECT_FALSE(lonely.Connected());
  EXPECT_FALSE(lonely.Execute("CreateGroup", "Tools"));
  CloseHandle(thread);
  CloseHandle(ready);
  TheServer = nullptr;
}

}  // namespace
