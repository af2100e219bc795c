/*
 * Holds the current ad back end and operating system override, and implements the recording back
 * end for tests. Calls made through ads() reach whatever set_ads last stored, or a do-nothing
 * object when that is null. TestAds logs initialise and load requests, and its send methods pass a
 * report through deliver to the registered listeners.
 */
#include "platform/ads/ads.hpp"

#include <algorithm>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace tw {

namespace {
NullAds g_null;
Ads* g_ads = nullptr;
std::optional<OperatingSystem> g_os_override;
}  // namespace

Ads& ads() { return g_ads ? *g_ads : g_null; }
void set_ads(Ads* backend) { g_ads = backend; }

OperatingSystem operating_system() {
  // The override is tested first, so it wins over the platform compiled for.
  if (g_os_override) return *g_os_override;
#if defined(__ANDROID__)
  return OperatingSystem::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
  return OperatingSystem::IOS;
#else
  return OperatingSystem::Other;
#endif
}

void override_operating_system(std::optional<OperatingSystem> os) { g_os_override = os; }

void TestAds::initialize(const std::string& game_id, bool test_mode, bool per_placement) {
  inits.push_back({game_id, test_mode, per_placement});
}

void TestAds::load(const std::string& placement_id) { loads.push_back(placement_id); }

void TestAds::add_listener(AdsListener* listener) {
  // Null and repeated pointers are dropped, so a listener hears a report once.
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void TestAds::remove_listener(AdsListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

template <class F>
void TestAds::deliver(F&& report) {
  // A handler may remove listeners (its own object destroyed at once), so each one is looked
  // up again before it hears the report.
  const std::vector<AdsListener*> snapshot = listeners_;
  // Walks the copy because a handler that changes listeners_ would invalidate its iterators; a
  // newly added listener waits for the next report.
  for (AdsListener* l : snapshot)
    if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) report(*l);
}

void TestAds::send_ready(const std::string& placement_id) {
  deliver([&](AdsListener& l) { l.on_ads_ready(placement_id); });
}
void TestAds::send_error(const std::string& message) {
  deliver([&](AdsListener& l) { l.on_ads_error(message); });
}
void TestAds::send_start(const std::string& placement_id) {
  deliver([&](AdsListener& l) { l.on_ads_start(placement_id); });
}

}  // namespace tw
