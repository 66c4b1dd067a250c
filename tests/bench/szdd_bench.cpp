// Benchmark of the host SZDD reader, run by scripts/bench.
//
//   szdd_bench make <file> <megabytes>
//       writes the benchmark's content: text and binary records in alternating 64 KiB blocks,
//       the same bytes on every machine
//   szdd_bench expand <compressed> <out> <runs>
//       expands through lz::OpenFile / Copy / Close like the copy command, and prints the
//       expanded megabytes (10^6 bytes) per second of the fastest run
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "platform/host/lz_file.h"

namespace {

constexpr size_t kBlock = 64 * 1024;

uint32_t gState = 2463534242u;
uint32_t Next() {
  gState ^= gState << 13;
  gState ^= gState >> 17;
  gState ^= gState << 5;
  return gState;
}

// Prose-like lines: common words far more often than rare ones, now and then a number.
void AppendText(std::string* out, size_t size) {
  static const char* const kWords[] = {
      "the",      "of",         "and",      "to",        "a",        "in",       "is",
      "file",     "that",       "for",      "it",        "with",     "as",       "on",
      "install",  "be",         "by",       "this",      "are",      "from",     "or",
      "registry", "section",    "value",    "directory", "program",  "copy",     "key",
      "windows",  "system",     "script",   "entry",     "shortcut", "dialog",   "when",
      "which",    "compressed", "expanded", "length",    "window",   "position", "returns",
      "handle",   "library",    "error",    "status",    "command",  "variable", "default"};
  constexpr uint32_t kCount = sizeof kWords / sizeof kWords[0];
  size_t end = out->size() + size;
  while (out->size() < end) {
    int words = 6 + Next() % 10;
    for (int i = 0; i < words; ++i) {
      uint32_t a = Next() % kCount, b = Next() % kCount;
      out->append(kWords[a < b ? a : b]);
      if (Next() % 13 == 0) out->append(" " + std::to_string(Next() % 100000));
      out->push_back(i + 1 < words ? ' ' : '.');
    }
    out->append(Next() % 4 == 0 ? "\r\n\r\n" : "\r\n");
  }
  out->resize(end);
}

// Records as in an executable's tables: counters, a few flag values, small numbers, zero
// padding, and now and then a run of noise like already-compressed data.
void AppendBinary(std::string* out, size_t size) {
  static uint32_t id = 0;
  size_t end = out->size() + size;
  while (out->size() < end) {
    if (Next() % 40 == 0) {
      for (int i = 0; i < 256; ++i) out->push_back(static_cast<char>(Next()));
      continue;
    }
    uint32_t record[4] = {id++, 0x00010000u << (Next() % 3), Next() % 1000, 0};
    out->append(reinterpret_cast<const char*>(record), sizeof record);
  }
  out->resize(end);
}

int Make(const char* path, long megabytes) {
  FILE* file = fopen(path, "wb");
  if (!file) return 1;
  std::string block;
  size_t total = static_cast<size_t>(megabytes) * 1000000;
  for (size_t done = 0; done < total; done += block.size()) {
    block.clear();
    size_t size = total - done < kBlock ? total - done : kBlock;
    if (Next() % 5 < 3) {
      AppendText(&block, size);
    } else {
      AppendBinary(&block, size);
    }
    if (fwrite(block.data(), 1, block.size(), file) != block.size()) break;
  }
  return fclose(file) == 0 ? 0 : 1;
}

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int Expand(const char* compressed, const char* out, int runs) {
  double best = 0;
  int32_t bytes = 0;
  for (int run = 0; run < runs; ++run) {
    double start = Now();
    int source = lz::OpenFile(compressed, lz::kOfRead);
    int dest = lz::OpenFile(out, lz::kOfCreate);
    bytes = source >= 0 && dest >= 0 ? lz::Copy(source, dest) : -100;
    lz::Close(dest);
    lz::Close(source);
    double seconds = Now() - start;
    if (bytes < 0) {
      fprintf(stderr, "szdd_bench: expansion failed with %d\n", bytes);
      return 1;
    }
    if (run == 0 || seconds < best) best = seconds;
  }
  printf("%.1f MB/s (%.1f MB in %.3f s, best of %d)\n", bytes / 1e6 / best, bytes / 1e6, best,
         runs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "make") == 0) return Make(argv[2], atol(argv[3]));
  if (argc == 5 && strcmp(argv[1], "expand") == 0) return Expand(argv[2], argv[3], atoi(argv[4]));
  fprintf(stderr,
          "usage: szdd_bench make <file> <megabytes>\n"
          "       szdd_bench expand <compressed> <out> <runs>\n");
  return 2;
}
