#pragma once
// The advertising hook: an interface to an ad network's SDK (initialise, load a placement,
// listeners for its reports). The game ships no SDK and no network code: the default back end
// does nothing and never reports; TestAds sends the reports a test asks for.
//
//   tw::TestAds fake;
//   tw::set_ads(&fake);         // until set_ads(nullptr)
//   fake.send_ready("VideoAd"); // every listener hears it now
#include <optional>
#include <string>
#include <vector>

namespace tw {

// Receives the SDK's reports, always on the main thread, between or inside frames. A listener
// stays registered until it removes itself; it must do so before it is destroyed.
class AdsListener {
 public:
  virtual ~AdsListener() = default;
  virtual void on_ads_ready(const std::string& placement_id) = 0;
  virtual void on_ads_error(const std::string& message) = 0;
  virtual void on_ads_start(const std::string& placement_id) = 0;
  // Only a placement that was shown finishes; the game shows none.
  virtual void on_ads_finish(const std::string& placement_id, bool completed) {
    (void)placement_id;
    (void)completed;
  }
};

class Ads {
 public:
  virtual ~Ads() = default;
  virtual void initialize(const std::string& game_id, bool test_mode, bool per_placement) = 0;
  virtual void load(const std::string& placement_id) = 0;
  // Adding a listener twice keeps one entry; removing one that is not there is harmless.
  virtual void add_listener(AdsListener* listener) = 0;
  virtual void remove_listener(AdsListener* listener) = 0;
};

// Does nothing and sends no report.
class NullAds : public Ads {
 public:
  void initialize(const std::string& /*game_id*/, bool /*test_mode*/, bool /*per_placement*/) override {}
  void load(const std::string& /*placement_id*/) override {}
  void add_listener(AdsListener* /*listener*/) override {}
  void remove_listener(AdsListener* /*listener*/) override {}
};

// Records what the game asked for and sends reports on demand. A listener removed (or added)
// while a report is being delivered takes effect at once: a removed one hears nothing more.
class TestAds : public Ads {
 public:
  struct Init {
    std::string game_id;
    bool test_mode = false;
    bool per_placement = false;
  };
  std::vector<Init> inits;         // every initialise, oldest first
  std::vector<std::string> loads;  // every placement asked for, oldest first

  void initialize(const std::string& game_id, bool test_mode, bool per_placement) override;
  void load(const std::string& placement_id) override;
  void add_listener(AdsListener* listener) override;
  void remove_listener(AdsListener* listener) override;
  std::size_t listener_count() const { return listeners_.size(); }

  void send_ready(const std::string& placement_id);
  void send_error(const std::string& message);
  void send_start(const std::string& placement_id);

 private:
  template <class F>
  void deliver(F&& report);
  std::vector<AdsListener*> listeners_;
};

// The back end in use: NullAds until set_ads is called; set_ads(nullptr) goes back to it. The
// caller keeps ownership and keeps the back end alive while it is set.
Ads& ads();
void set_ads(Ads* backend);

// The operating system the game runs on, for the per-system ids of an ad network.
enum class OperatingSystem { Other, Android, IOS };
OperatingSystem operating_system();
// Tests pretend to run on another system; std::nullopt goes back to the real one.
void override_operating_system(std::optional<OperatingSystem> os);

}  // namespace tw
