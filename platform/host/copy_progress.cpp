// The host runner's progress line: on a terminal, during a long run, one line on standard error
// rewritten in place with the section and entry being run and the bytes a copy has written.
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/host/host_platform.h"
#include "platform/progress.h"

namespace {

struct Line {
  FILE* out = nullptr;
  double delay = 0;
  bool enabled = false;
  bool shown = false;
  bool copying = false;
  double start = 0;
  double drawn = 0;
  std::string where;
  // In bytes, as the page's bar counts them.
  uint64_t total = 0;
  uint64_t done = 0;
  uint64_t fileEnd = 0;
};
Line line;

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Quiet runs stay quiet: nothing before the run has lasted a second, then ten lines a second
// at most.
void Draw(bool force) {
  if (!line.enabled) return;
  double now = Now();
  if (now - line.start < line.delay || (!force && now - line.drawn < 0.1)) return;
  line.drawn = now;
  std::string text = line.where;
  if (line.copying) text += "  " + host::ProgressBytes(line.done, line.total);
  // Long texts are cut to a terminal's usual width, so the line never wraps and cannot be
  // rewritten.
  if (text.size() > 79) text.resize(79);
  fprintf(line.out, "\r%s\x1b[K", text.c_str());
  fflush(line.out);
  line.shown = true;
}

}  // namespace

namespace host {

std::string ProgressBytes(uint64_t done, uint64_t total) {
  char text[80];
  if (total < 10 * 1024)
    snprintf(text, sizeof text, "%llu of %llu bytes", static_cast<unsigned long long>(done),
             static_cast<unsigned long long>(total));
  else if (total < 10 * 1024 * 1024)
    snprintf(text, sizeof text, "%.1f of %.1f KiB", done / 1024.0, total / 1024.0);
  else if (total < 10ull * 1024 * 1024 * 1024)
    snprintf(text, sizeof text, "%.1f of %.1f MiB", done / 1048576.0, total / 1048576.0);
  else
    snprintf(text, sizeof text, "%.1f of %.1f GiB", done / 1073741824.0, total / 1073741824.0);
  return text;
}

void ShowProgressOnTerminal(bool show) {
  ShowProgressOn(show && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO) ? stderr : nullptr, 1.0);
}

void ShowProgressOn(FILE* out, double afterSeconds) {
  line = Line();
  line.out = out;
  line.delay = afterSeconds;
  line.enabled = out != nullptr;
  line.start = Now();
}

void EndProgressLine() {
  if (line.shown) {
    fputs("\r\x1b[K", line.out);
    fflush(line.out);
  }
  // The next run of the same runner waits its own second.
  line.shown = false;
  line.copying = false;
  line.where.clear();
  line.start = Now();
}

}  // namespace host

namespace progress {

bool BeginCopy(WindowHandle) {
  line.copying = line.enabled;
  line.total = line.done = line.fileEnd = 0;
  return line.enabled;
}

void SetTotal(uint64_t total) {
  line.total = total;
  Draw(false);
}

void NextFile(const char*, uint64_t size) {
  line.done = line.fileEnd;
  line.fileEnd += size;
  Draw(false);
}

void Advance(uint32_t bytes) {
  line.done = std::min(line.done + bytes, line.fileEnd);
  Draw(false);
}

void EndCopy(bool completed) {
  if (completed) line.done = line.total;
  Draw(true);
  line.copying = false;
}

void Entry(const char* section, const char* key) {
  if (!line.enabled) return;
  line.where = std::string("[") + section + "] " + key;
  Draw(false);
}

}  // namespace progress
