// Opening web addresses through the installed opener.
#include "foundation/Url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/UrlOpenerHooks.h"
#include "platform/tvkLog.h"

namespace {

// Addresses reach the installed opener exactly as the game gave them; a
// failing opener is reported once, and without one nothing happens.
std::vector<std::string> openedAddresses;
bool openerWorks = true;
bool RecordAddress(const char* address) {
  openedAddresses.push_back(address);
  return openerWorks;
}

TEST(OpenUrlTest, HandsTheAddressToTheOpenerAndReportsAFailingOneOnce) {
  openedAddresses.clear();
  openerWorks = true;
  tvkLogCapture log;
  {
    ScopedUrlOpenerHooks none(UrlOpenerHooks{nullptr});
    OpenUrl("http://example.org/");
  }
  EXPECT_TRUE(openedAddresses.empty());
  ScopedUrlOpenerHooks recording(UrlOpenerHooks{RecordAddress});
  const char* hostile = "http://example.org/?a=1;b='2' $(touch x) `id` & | > y";
  OpenUrl(hostile);
  EXPECT_EQ(openedAddresses, std::vector<std::string>({hostile}));
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "URL"), 0u);
  openerWorks = false;
  OpenUrl("http://one.example/");
  OpenUrl("http://two.example/");
  EXPECT_EQ(openedAddresses.size(), 3u);
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "URL"), 1u);
  EXPECT_TRUE(log.Contains("URL", "http://one.example/"));
  openerWorks = true;
}

}  // namespace
