#include "scenes/shop_menu.hpp"

#include <memory>
#include <string>

#include "content/assets.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "progression/perk.hpp"
#include "progression/shop.hpp"
#include "progression/shop_keys.hpp"

namespace {

constexpr float kRowW = 900, kRowH = 124;
constexpr float kRowSpacing = 140;  // canvas units from one row's centre to the next
constexpr float kFirstRowY = 150;

// Colours of a room lit by one lamp: ink, old paper, candle light.
const tw::Color kShade{0, 0, 0, 0.55f};
const tw::Color kPanel{0.045f, 0.05f, 0.07f, 0.95f};
const tw::Color kRow{0.09f, 0.095f, 0.12f, 0.95f};
const tw::Color kPaper{0.86f, 0.82f, 0.72f, 1};
const tw::Color kDim{0.6f, 0.62f, 0.66f, 1};
const tw::Color kCandle{0.96f, 0.74f, 0.36f, 1};

// An element placed by its centre relative to its parent's centre.
tw::RectTransform& place(tw::GameObject& go, tw::Vec2 centre, tw::Vec2 size) {
  auto& r = go.add_component<tw::RectTransform>();
  r.anchored_position = centre;
  r.size_delta = size;
  return r;
}

tw::Text& label(tw::GameObject& go, const std::string& text, float size, tw::Color c,
                tw::TextAlign align = tw::TextAlign::MiddleLeft) {
  auto& t = go.add_component<tw::Text>();
  t.text = text;
  t.font_size = size;
  t.color = c;
  t.alignment = align;
  return t;
}

tw::Image& plain(tw::GameObject& go, tw::Color c) {
  auto& img = go.add_component<tw::Image>();
  img.color = c;
  img.raycast_target = false;
  return img;
}

tw::Button& button(tw::Scene& s, tw::GameObject& go, const std::string& caption, float font) {
  auto& img = go.add_component<tw::Image>();
  img.sprite = tw::content::sprite("button");
  auto& b = go.add_component<tw::Button>();
  tw::GameObject& text = s.create_object("Label", &go);
  auto& r = text.add_component<tw::RectTransform>();
  r.anchor_min = {0, 0};
  r.anchor_max = {1, 1};
  r.size_delta = {0, 0};
  label(text, caption, font, kPaper, tw::TextAlign::MiddleCenter).bold = true;
  return b;
}

// One row, children in the order the shop finds them by: price, description, level, bonus,
// the icon with the perk's name under it, the buy button.
tw::GameObject& row_template(tw::Scene& s) {
  tw::GameObject& row = s.create_template("PerkRow");
  place(row, {0, kFirstRowY}, {kRowW, kRowH});
  plain(row, kRow);
  tw::GameObject& cost = s.create_object("Cost", &row);
  place(cost, {150, -26}, {200, 40});
  label(cost, "Upgrade Cost: ", 21, kCandle);
  tw::GameObject& desc = s.create_object("Desc", &row);
  place(desc, {-145, -26}, {360, 52});
  label(desc, "", 18, kDim).line_spacing = 0.9f;
  tw::GameObject& level = s.create_object("Level", &row);
  place(level, {-40, 24}, {150, 40});
  label(level, "LVL: ", 24, kPaper);
  tw::GameObject& bonus = s.create_object("Bonus", &row);
  place(bonus, {150, 24}, {200, 40});
  label(bonus, "Bonus: ", 24, kPaper);
  tw::GameObject& icon = s.create_object("Icon", &row);
  place(icon, {-390, 0}, {92, 92});
  auto& iconImg = icon.add_component<tw::Image>();
  iconImg.sprite = tw::content::sprite("joystick_knob");  // a plain disc for an asset without a picture
  iconImg.raycast_target = false;
  tw::GameObject& name = s.create_object("Name", &icon);
  place(name, {165, 24}, {200, 40});  // beside the icon, on the row's top line
  label(name, "", 28, kPaper).bold = true;
  tw::GameObject& buy = s.create_object("BuyButton", &row);
  place(buy, {360, 0}, {150, 76});
  button(s, buy, "BUY", 24);
  return row;
}

// The data asset with its picture; an icon the art does not have falls back to the built-in.
std::shared_ptr<const Perk> perk_asset(Perks p) {
  Perk asset = load_perk(p);
  if (!tw::content::has_sprite(asset.iconName)) {
    tw::log_warning("Perk data " + perk_file_name(p) + ": no sprite \"" + asset.iconName +
                    "\", using the built-in icon");
    asset.iconName = builtin_perk(p).iconName;
  }
  asset.icon = tw::content::sprite(asset.iconName);
  return std::make_shared<const Perk>(std::move(asset));
}

}  // namespace

Shop& build_shop_menu(tw::Scene& s, const ShopMenuDef& def) {
  tw::GameObject& canvasGo = s.create_object("ShopCanvas");
  canvasGo.add_component<tw::Canvas>().sorting_order = def.sortingOrder;
  auto& oneShots = canvasGo.add_component<tw::AudioSource>();
  Shop& shop = canvasGo.add_component<Shop>();

  // The menu fills the screen: a shade over the home, the panel, then the rows on top.
  tw::GameObject& menu = s.create_object("ShopMenu", &canvasGo);
  auto& mr = menu.add_component<tw::RectTransform>();
  mr.anchor_min = {0, 0};
  mr.anchor_max = {1, 1};
  mr.size_delta = {0, 0};
  plain(menu, kShade);
  auto& idle = menu.add_component<tw::AudioSource>();
  idle.volume = 0.6f;
  tw::GameObject& panel = s.create_object("ShopPanel", &menu);
  place(panel, {0, 0}, {960, 640});
  plain(panel, kPanel);
  tw::GameObject& title = s.create_object("ShopTitle", &menu);
  place(title, {0, 280}, {600, 50});
  label(title, "THE PERK SHOP", 36, kPaper, tw::TextAlign::MiddleCenter).bold = true;
  tw::GameObject& balance = s.create_object("Balance", &menu);
  place(balance, {0, 232}, {600, 40});
  tw::Text& balanceText = label(balance, "Balance: 0", 26, kCandle, tw::TextAlign::MiddleCenter);
  tw::GameObject& close = s.create_object("CloseButton", &menu);
  place(close, {0, -262}, {220, 64});
  tw::Button& closeButton = button(s, close, "CLOSE (Esc)", 24);

  shop.Balance = &balanceText;
  shop.testMode = def.testMode;
  shop.Menu = &menu;
  for (tw::GameObject* go : def.canvasToDisable) shop.CanvasToDisable.emplace_back(go);
  shop.spaceBetweenElements = kRowSpacing;
  shop.perkPrefarb = &row_template(s);
  for (Perks p : {Perks::Axe, Perks::Eye, Perks::Sprint}) shop.perkData.push_back({p, perk_asset(p)});
  shop.audioS = &oneShots;
  shop.menuAudioS = &idle;
  shop.Idle = tw::content::clip("shop_idle");
  shop.Buy = tw::content::clip("shop_buy");
  shop.NoMoney = tw::content::clip("shop_no_money");
  shop.Exit = tw::content::clip("shop_exit");
  shop.player = def.player;

  tw::Ref<Shop> self(&shop);
  closeButton.add_listener([self] {
    if (Shop* sh = self.get()) sh->HideMenu();
  });
  auto& keys = canvasGo.add_component<ShopKeys>();
  keys.shop = &shop;
  keys.closeButton = &closeButton;

  menu.set_active(false);
  return shop;
}
