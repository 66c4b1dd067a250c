// The semaphore adapter on the real kernel object: the cancel signal's counting rules.
#include "platform/semaphore.h"

#include <gtest/gtest.h>

namespace {

TEST(Semaphore, GivesPastTheMaximumAreLostAndEachTakeTakesOne) {
  sync::OwnedSemaphore semaphore(sync::MakeSemaphore(0, 2));
  ASSERT_TRUE(semaphore);
  EXPECT_FALSE(sync::TakeOne(semaphore.Get(), 0));
  for (int i = 0; i < 3; ++i) sync::ReleaseOne(semaphore.Get());
  EXPECT_TRUE(sync::TakeOne(semaphore.Get(), 0));
  EXPECT_TRUE(sync::TakeOne(semaphore.Get(), 0));
  EXPECT_FALSE(sync::TakeOne(semaphore.Get(), 10));
  EXPECT_FALSE(sync::TakeOne(nullptr, 0));
}

}  // namespace
