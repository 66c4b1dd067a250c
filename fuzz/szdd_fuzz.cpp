// The SZDD reader: a whole file expanded at once (szdd::ExpandFile), and the same stream fed to
// an Expander in blocks of sizes taken from the input, which must give the same bytes and the
// same outcome. What comes out of an expansion that succeeds is exactly the stated length.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "platform/host/szdd_reader.h"

namespace {

bool Append(void* context, const uint8_t* data, size_t size) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), size);
  return true;
}

void Check(bool condition) {
  if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string whole;
  szdd::Status status = szdd::ExpandFile(data, size, Append, &whole);

  uint32_t length = 0;
  if (szdd::ReadHeader(data, size, &length) != szdd::HeaderKind::kCompressed) return 0;
  if (status == szdd::Status::kOk) Check(whole.size() == length);

  // Block sizes from the first bytes after the header, so the fuzzer chooses them too.
  std::string blocks;
  szdd::Expander expander(length, Append, &blocks);
  const uint8_t* in = data + szdd::kHeaderSize;
  const uint8_t* end = data + size;
  std::string pending;
  size_t turn = 0;
  while (in < end) {
    size_t step = 1 + data[szdd::kHeaderSize + turn++ % (size - szdd::kHeaderSize)] % 64;
    if (step > static_cast<size_t>(end - in)) step = end - in;
    pending.append(reinterpret_cast<const char*>(in), step);
    in += step;
    size_t used =
        expander.Feed(reinterpret_cast<const uint8_t*>(pending.data()), pending.size(), in == end);
    Check(used <= pending.size());
    pending.erase(0, used);
  }
  if (size == szdd::kHeaderSize) expander.Feed(nullptr, 0, true);
  szdd::Status fed = expander.Finish();
  Check(fed == status);
  Check(blocks == whole);
  return 0;
}
