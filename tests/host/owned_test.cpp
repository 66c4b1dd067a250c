#include "platform/owned.h"

#include <gtest/gtest.h>

#include <vector>

#include "script/cancel.h"

namespace {

std::vector<int> Closed;

struct CountingCloser {
  static constexpr int kNull = 0;
  static void Close(int handle) { Closed.push_back(handle); }
};
using OwnedInt = TOwned<int, CountingCloser>;

OwnedInt Open(int handle) {
  return OwnedInt(handle);
}

TEST(Owned, ClosesEachHandleExactlyOnceOnEveryPath) {
  Closed.clear();
  {
    OwnedInt a(1);
    OwnedInt b = Open(2);                    // moved out of a function
    OwnedInt c(static_cast<OwnedInt&&>(a));  // moved: a no longer owns 1
    EXPECT_FALSE(a);
    EXPECT_EQ(c.Get(), 1);
    b = Open(3);  // assignment closes what b held
    EXPECT_EQ(Closed, std::vector<int>{2});
    *c.Out() = 4;  // Out closes the old handle before handing out the slot
    EXPECT_EQ(Closed, (std::vector<int>{2, 1}));
    int released = b.Release();  // handed over, not closed
    EXPECT_EQ(released, 3);
    OwnedInt empty;
    EXPECT_FALSE(empty);
  }
  EXPECT_EQ(Closed, (std::vector<int>{2, 1, 4}));
}

TEST(CancelSignal, CountsAtMostTwoRequestsAndEachWaitTakesOne) {
  OpenCancelSignal();
  EXPECT_FALSE(TakeCancelRequest(0));
  for (int i = 0; i < 3; ++i) GiveCancelRequest();
  EXPECT_TRUE(TakeCancelRequest(0));
  EXPECT_TRUE(TakeCancelRequest(0));
  EXPECT_FALSE(TakeCancelRequest(1));
  CloseCancelSignal();
  // Without a signal nothing is pending and a give is harmless.
  GiveCancelRequest();
  EXPECT_FALSE(TakeCancelRequest(0));
}

}  // namespace
