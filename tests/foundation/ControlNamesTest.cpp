// Generated control names.
#include "foundation/ControlNames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/tvkString.h"

namespace {

TEST(ControlNames, CountUpwards) {
  tvkString first = MakeUniqueControlName();
  tvkString second = MakeUniqueControlName();
  long n = 0;
  // The first name's number is parsed back rather than assumed, since earlier calls in the process
  // may have advanced the count; the second name must be exactly one higher.
  ASSERT_EQ(sscanf(first.GetCharBuf(), "tvk_control%ld", &n), 1);
  EXPECT_TRUE(second == tvkString(("tvk_control" + std::to_string(n + 1)).c_str()));
}

}  // namespace
