// Preloaded into every process of the 32-bit Wine lane (the root's /etc/ld.so.preload).
//
// qemu-i386 hands a page fault to the signal handler with trap number -1 in the machine
// context, and Wine's i386 fault handler turns an unknown trap into an illegal-instruction
// exception. Windows code that catches access violations would then see the wrong exception.
// This library wraps the SIGSEGV handler a process installs and, when the trap number is
// unknown, sets it to the page-fault trap first.
//
// Built freestanding (gcc -m32 -nostdlib): the machine has no 32-bit C library headers, so the
// few i386 ABI facts used here are spelt out. dlsym and sigaction resolve from the root's
// 32-bit C library when the library is loaded.

typedef void (*InfoHandler)(int signal, void* info, void* context);

// glibc's i386 struct sigaction: handler, 1024-bit mask, flags, restorer.
struct SigAction {
  InfoHandler handler;
  unsigned long mask[32];
  int flags;
  void (*restorer)(void);
};

enum {
  kSigSegv = 11,
  kSaSigInfo = 4,
  kTrapUnknown = -1,
  kTrapPageFault = 14,
  // i386 ucontext_t: uc_flags, uc_link, uc_stack (3 words), then gregs[], whose entry 12 is
  // REG_TRAPNO.
  kTrapNumberOffset = 4 + 4 + 12 + 12 * 4,
};

#define RTLD_NEXT ((void*)-1)
extern void* dlsym(void* handle, const char* name);

typedef int (*SigActionFunction)(int, const struct SigAction*, struct SigAction*);

static InfoHandler g_process_handler;

static void PageFaultHandler(int signal, void* info, void* context) {
  int* trap = (int*)((char*)context + kTrapNumberOffset);
  if (*trap == kTrapUnknown) *trap = kTrapPageFault;
  g_process_handler(signal, info, context);
}

int sigaction(int signal, const struct SigAction* action, struct SigAction* old) {
  static SigActionFunction real_sigaction;
  if (!real_sigaction) real_sigaction = (SigActionFunction)dlsym(RTLD_NEXT, "sigaction");
  if (signal != kSigSegv || !action || !(action->flags & kSaSigInfo) ||
      action->handler == PageFaultHandler) {
    return real_sigaction(signal, action, old);
  }
  struct SigAction wrapped;
  const char* from = (const char*)action;
  char* to = (char*)&wrapped;
  for (unsigned i = 0; i < sizeof wrapped; ++i) to[i] = from[i];
  g_process_handler = action->handler;
  wrapped.handler = PageFaultHandler;
  return real_sigaction(signal, &wrapped, old);
}
