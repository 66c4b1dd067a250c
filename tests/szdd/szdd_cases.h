// The SZDD cases that the host reader (tests/host) and the LZ expansion library under Wine
// (tests/win64) both run: the fixtures that make-fixtures.sh writes, and damaged files made
// from one of them, with what each implementation does with them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/lz_file.h"

namespace szdd_cases {

// Each is an original NAME and its compressed form NAME + "_".
inline const char* const kFixtures[] = {
    "empty",        "one-byte",     "text-16",      "text-12345", "spaces-9000", "repetitive-50000",
    "random-20000", "binary-40000", "mixed-700000",
};

// The fixture the damaged files are made from.
inline const char* const kDamageBase = "text-12345";

// What the library under Wine writes for a damaged file; it fails none of them.
enum class Lz32Outcome {
  kOriginal,         // the original, whatever the header's length says
  kOriginalPrefix,   // what the stream held before it was cut
  kOriginalAndMore,  // the original, then what the extra bytes expand to
  kSomethingElse,    // whatever garbage expands to
  kInputAsIs,        // the file's own bytes: it is not taken as compressed
  kNothing,          // an empty file
};

struct DamagedCase {
  const char* name;
  std::string bytes;
  // The host's negative result, from OpenFile when `hostAtOpen`, else from Copy; 0 when the
  // host copies the file's own bytes.
  int hostError;
  bool hostAtOpen;
  Lz32Outcome lz32;
};

inline std::string WithLength(const std::string& compressed, uint32_t length) {
  std::string bytes = compressed;
  for (int i = 0; i < 4; ++i) bytes[10 + i] = static_cast<char>(length >> (8 * i));
  return bytes;
}

// Bytes that look like nothing, the same on every run.
inline std::string Garbage(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

// `compressed` is kDamageBase's compressed form, `originalSize` the size of its original.
inline std::vector<DamagedCase> DamagedCases(const std::string& compressed, uint32_t originalSize) {
  using namespace lz;
  const std::string header = compressed.substr(0, 14);
  const size_t size = compressed.size();
  return {
      {"signature only", compressed.substr(0, 8), kErrorRead, true, Lz32Outcome::kInputAsIs},
      {"header cut in the length", compressed.substr(0, 12), kErrorRead, true,
       Lz32Outcome::kInputAsIs},
      {"header without data", header, kErrorRead, false, Lz32Outcome::kOriginalPrefix},
      {"stream cut in half", compressed.substr(0, size / 2), kErrorRead, false,
       Lz32Outcome::kOriginalPrefix},
      {"last byte missing", compressed.substr(0, size - 1), kErrorRead, false,
       Lz32Outcome::kOriginalPrefix},
      {"stated length one short", WithLength(compressed, originalSize - 1), kErrorRead, false,
       Lz32Outcome::kOriginal},
      {"stated length one over", WithLength(compressed, originalSize + 1), kErrorRead, false,
       Lz32Outcome::kOriginal},
      {"stated length 0", WithLength(compressed, 0), kErrorRead, false, Lz32Outcome::kOriginal},
      {"stated length 2 GiB", WithLength(compressed, 0x80000000u), kErrorRead, true,
       Lz32Outcome::kOriginal},
      {"stated length 4 GiB - 1", WithLength(compressed, 0xFFFFFFFFu), kErrorRead, true,
       Lz32Outcome::kOriginal},
      // Bytes after the end of the stream, as mscompress leaves after an empty file.
      {"two bytes after the end", compressed + std::string("\x01x", 2), kErrorRead, false,
       Lz32Outcome::kOriginalAndMore},
      {"garbage stream", header + Garbage(size - 14), kErrorRead, false,
       Lz32Outcome::kSomethingElse},
      {"mode B", compressed.substr(0, 8) + "B" + compressed.substr(9), kErrorUnknownAlg, true,
       Lz32Outcome::kNothing},
      {"signature with one byte changed", "SZDE" + compressed.substr(4), 0, false,
       Lz32Outcome::kInputAsIs},
      {"first half of the signature", compressed.substr(0, 4), 0, false, Lz32Outcome::kInputAsIs},
  };
}

}  // namespace szdd_cases
