#include "platform/win32/progman.h"

#include <stdlib.h>
#include <string.h>

#include "platform/program_manager.h"

TProgman* TProgman::Instance = nullptr;

TProgman::TProgman(const char* service) : service_(service) {
  CallBackProc = CallBack;
  Initialize();
  Connect();
}

TProgman::~TProgman() {
  if (Conv) DdeDisconnect(Conv);
  if (InstId) {
    DdeFreeStringHandle(InstId, ServiceName);
    DdeFreeStringHandle(InstId, TopicName);
    DdeUninitialize(InstId);
  }
  if (Instance == this) Instance = nullptr;
}

bool TProgman::Initialize() {
  InstId = 0;
  Conv = nullptr;
  ServiceName = nullptr;
  TopicName = nullptr;
  Instance = this;
  if (!CallBackProc) return false;
  if (DdeInitializeA(&InstId, CallBackProc, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
    InstId = 0;
    return false;
  }
  ServiceName = DdeCreateStringHandleA(InstId, service_, CP_WINANSI);
  TopicName = DdeCreateStringHandleA(InstId, service_, CP_WINANSI);
  return ServiceName && TopicName;
}

bool TProgman::Connect() {
  // Without a registration this yields no conversation.
  Conv = InstId ? DdeConnect(InstId, ServiceName, TopicName, nullptr) : nullptr;
  return Conv != nullptr;
}

bool TProgman::Execute(const char* command, const char* arguments) {
  if (!Conv) return false;
  // "[command(arguments)]" in a buffer of exactly its length and the terminator; put together
  // by hand, as a formatting function would bring its own runtime code into the installer.
  size_t commandLength = strlen(command);
  size_t argumentsLength = strlen(arguments);
  size_t length = commandLength + argumentsLength + 4;
  char* text = static_cast<char*>(malloc(length + 1));
  if (!text) return false;
  char* at = text;
  *at++ = '[';
  memcpy(at, command, commandLength);
  at += commandLength;
  *at++ = '(';
  memcpy(at, arguments, argumentsLength);
  at += argumentsLength;
  memcpy(at, ")]", 3);
  HDDEDATA result =
      DdeClientTransaction(reinterpret_cast<LPBYTE>(text), static_cast<DWORD>(length + 1), Conv,
                           nullptr, CF_TEXT, XTYP_EXECUTE, kProgmanTimeoutMs, nullptr);
  free(text);
  return result != nullptr;
}

HDDEDATA CALLBACK TProgman::CallBack(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR,
                                     ULONG_PTR) {
  if (type == XTYP_DISCONNECT && Instance) Instance->Conv = nullptr;
  return nullptr;
}

namespace progman {

bool Execute(const char* command, const char* arguments) {
  return TProgman::Instance && TProgman::Instance->Execute(command, arguments);
}

}  // namespace progman
