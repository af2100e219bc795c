// The test back end of the advertising hook: who hears a report when listeners come and go.
#include "platform/ads/ads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Ear : tw::AdsListener {
  std::vector<std::string> heard;
  tw::TestAds* ads = nullptr;
  Ear* remove_on_report = nullptr;  // removed from the back end when this one hears a report
  void note(const std::string& what) {
    heard.push_back(what);
    if (remove_on_report) ads->remove_listener(remove_on_report);
  }
  void on_ads_ready(const std::string& id) override { note("ready " + id); }
  void on_ads_error(const std::string& m) override { note("error " + m); }
  void on_ads_start(const std::string& id) override { note("start " + id); }
};

TEST(TestAds, ReportsReachEachListenerOnceInOrder) {
  tw::TestAds ads;
  Ear a, b;
  ads.add_listener(&a);
  ads.add_listener(&a);  // a second add keeps one entry
  ads.add_listener(&b);
  ads.send_ready("VideoAd");
  ads.send_start("VideoAd");
  ads.send_error("no fill");
  const std::vector<std::string> all{"ready VideoAd", "start VideoAd", "error no fill"};
  EXPECT_EQ(a.heard, all);
  EXPECT_EQ(b.heard, all);
  ads.remove_listener(&a);
  ads.remove_listener(&a);  // harmless
  ads.send_ready("x");
  EXPECT_EQ(a.heard.size(), 3u);
  EXPECT_EQ(b.heard.size(), 4u);
}

TEST(TestAds, AListenerRemovedDuringAReportHearsNoMore) {
  tw::TestAds ads;
  Ear first, second;
  first.ads = &ads;
  first.remove_on_report = &second;  // as a handler whose scene destroys the other listener
  ads.add_listener(&first);
  ads.add_listener(&second);
  ads.send_error("e");
  EXPECT_EQ(first.heard.size(), 1u);
  EXPECT_TRUE(second.heard.empty());
  EXPECT_EQ(ads.listener_count(), 1u);
}

TEST(Ads, DefaultBackEndUntilOneIsSet) {
  tw::TestAds fake;
  EXPECT_EQ(dynamic_cast<tw::TestAds*>(&tw::ads()), nullptr);
  tw::set_ads(&fake);
  EXPECT_EQ(&tw::ads(), &fake);
  tw::set_ads(nullptr);
  EXPECT_NE(&tw::ads(), &fake);
}

}  // namespace
