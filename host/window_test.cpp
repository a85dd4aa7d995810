/*
 * Checks three host pieces with fixed inputs: the browser argument list and its order, the token's
 * length, alphabet and freshness, and the boundary of the idle limit.
 */
#include "host/window.h"

#include <gtest/gtest.h>

#include "host/lifetime.h"
#include "host/token.h"

namespace {

TEST(AppWindow, SixArgumentsInOrder) {
  EXPECT_EQ(appWindowArgs("http://127.0.0.1:47821/", "/p/Lexora/window"),
            (std::vector<std::string>{"--app=http://127.0.0.1:47821/",
                                      "--user-data-dir=/p/Lexora/window", "--no-first-run",
                                      "--no-default-browser-check", "--disable-features=Translate",
                                      "--window-size=1280,860"}));
}

TEST(Token, FortyEightLowercaseHexAndNewEachTime) {
  auto a = newToken();
  auto b = newToken();
  ASSERT_TRUE(a.isOk());
  ASSERT_TRUE(b.isOk());
  EXPECT_EQ(a.value().size(), 48u);
  EXPECT_EQ(a.value().find_first_not_of("0123456789abcdef"), std::string::npos);
  // Two tokens of 24 random bytes are expected to differ on every run.
  EXPECT_NE(a.value(), b.value());
}

TEST(IdleLimit, MoreThanFortyFiveSeconds) {
  using namespace std::chrono;
  steady_clock::time_point t0{};
  EXPECT_FALSE(idleExpired(t0, t0 + seconds(44)));
  // Exactly 45 seconds is not yet idle; the limit is crossed only strictly after it, so one extra
  // nanosecond already counts.
  EXPECT_FALSE(idleExpired(t0, t0 + seconds(45)));
  EXPECT_TRUE(idleExpired(t0, t0 + seconds(45) + nanoseconds(1)));
  EXPECT_TRUE(idleExpired(t0, t0 + seconds(50)));
}

}  // namespace
