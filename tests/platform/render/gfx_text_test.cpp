// Text: markup, measuring, wrapping and drawing, with DejaVu and with the built-in font.
#include <algorithm>
#include <string>

#include "gfx_fixture.hpp"
#include "platform/core/log.hpp"
#include "platform/render/gfx/rich_text.hpp"

using namespace tw;
using namespace tw::gfx;
using gfx_test::GfxTest;
using gfx_test::Pixels;

namespace {
// Drops the styles and keeps only the code points, so a test can compare what is left after
// parsing with a plain U"" literal.
std::u32string cps(const std::vector<StyledChar>& s) {
  std::u32string out;
  for (auto& c : s) out += c.cp;
  return out;
}
// Counts pixels brighter than 60, so faint smoothed glyph edges do not count as ink. The rectangle
// is clipped to the picture and its edges are cut to whole pixels; right and bottom are exclusive.
// An area wholly outside the picture counts 0.
int lit_pixels(const Pixels& p, Rect r) {
  int n = 0;
  for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(p.h, static_cast<int>(r.y + r.h)); ++y)
    for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(p.w, static_cast<int>(r.x + r.w)); ++x)
      n += p.luma(x, y) > 60;
  return n;
}
}  // namespace

TEST(GfxRichText, TagsStyleTheRightCharacters) {
  TextStyle base;
  base.size = 20;
  auto s =
      parse_rich_text("a<b>b<i>c</i></b><color=#ff000080>d</color><size=40>e</size><size=50%>f</size>", base, true);
  ASSERT_EQ(cps(s), U"abcdef");
  EXPECT_FALSE(s[0].style.bold);
  EXPECT_TRUE(s[1].style.bold);
  EXPECT_FALSE(s[1].style.italic);
  EXPECT_TRUE(s[2].style.bold && s[2].style.italic);
  EXPECT_FALSE(s[3].style.bold);
  // Alpha comes from the last two hex digits: 80 is 128, so 128 / 255.
  EXPECT_EQ(s[3].style.color, Color(1, 0, 0, 128 / 255.0f));
  EXPECT_EQ(s[4].style.color, Color::white());
  EXPECT_FLOAT_EQ(s[4].style.size, 40);
  // A percentage is taken of the base size: 50% of 20 is 10. The 40 from the tag before it is
  // already closed.
  EXPECT_FLOAT_EQ(s[5].style.size, 10);

  // Nested colours pop back to the outer one; names work.
  auto n = parse_rich_text("<color=red>a<color=lime>b</color>c</color>", base, true);
  ASSERT_EQ(cps(n), U"abc");
  EXPECT_EQ(n[0].style.color, Color(1, 0, 0, 1));
  EXPECT_EQ(n[1].style.color, Color(0, 1, 0, 1));
  EXPECT_EQ(n[2].style.color, Color(1, 0, 0, 1));
}

TEST(GfxRichText, UnknownOrBrokenTagsStayAsText) {
  TextStyle base;
  const std::pair<const char*, const char32_t*> cases[] = {
      {"1 < 2", U"1 < 2"},
      {"<u>x</u>", U"<u>x</u>"},
      {"<color=nope>x", U"<color=nope>x"},
      {"<size=abc>x", U"<size=abc>x"},
      {"<b>unclosed", U"unclosed"},
      {"</b></color>x", U"x"},  // stray closing tags do nothing
      {"no <b", U"no <b"},
      {"\xC3\xA9t\xC3\xA9 \xFF", U"\u00e9t\u00e9 \uFFFD"},  // UTF-8, a bad byte replaced
  };
  // Only characters are compared, so "<b>unclosed" shows that an opening tag is consumed even when
  // nothing closes it.
  for (auto& [in, out] : cases) EXPECT_EQ(cps(parse_rich_text(in, base, true)), out) << in;
  EXPECT_EQ(cps(parse_rich_text("<b>x</b>", base, false)), U"<b>x</b>");
  Color c;
  EXPECT_TRUE(parse_color("#0f0", c));
  EXPECT_EQ(c, Color(0, 1, 0, 1));
  // Five digits fit no accepted length, and g is not a hex digit; both must be refused rather than
  // read in part.
  EXPECT_FALSE(parse_color("#12345", c));
  EXPECT_FALSE(parse_color("#gg0000", c));
}

TEST_F(GfxTest, TextMeasuresWrapsAndDraws) {
  ASSERT_FALSE(dev->text().using_fallback()) << "DejaVu Sans should be installed on this machine";
  TextDraw t;
  t.text = "Hello night";
  t.size = 20;
  TextMetrics one = dev->measure_text(t);
  EXPECT_EQ(one.lines, 1);
  EXPECT_GT(one.size.x, 60);
  EXPECT_LT(one.size.x, 160);
  EXPECT_GT(one.size.y, 18);

  TextDraw bold = t;
  bold.bold = true;
  EXPECT_GT(dev->measure_text(bold).size.x, one.size.x);
  TextDraw big = t;
  big.text = "Hello <size=40>night</size>";
  TextMetrics bm = dev->measure_text(big);
  EXPECT_GT(bm.size.x, one.size.x);
  EXPECT_GT(bm.size.y, one.size.y);

  TextDraw wrapped = t;
  // At 0.7 of the one-line width the whole text cannot fit but either word can, so it breaks once,
  // at the space. The zero height does not limit the lines.
  wrapped.box = {0, 0, one.size.x * 0.7f, 0};
  TextMetrics wm = dev->measure_text(wrapped);
  EXPECT_EQ(wm.lines, 2);
  EXPECT_LE(wm.size.x, wrapped.box.w);
  TextDraw spaced = wrapped;
  spaced.line_spacing = 2;
  EXPECT_GT(dev->measure_text(spaced).size.y, wm.size.y * 1.4f);
  TextDraw breaks = t;
  // The empty line between the two newlines counts too: a, b, blank, c.
  breaks.text = "a\nb\n\nc";
  EXPECT_EQ(dev->measure_text(breaks).lines, 4);
  TextDraw empty = t;
  empty.text = "";
  EXPECT_EQ(dev->measure_text(empty).lines, 0);

  // Drawn centred in a box: ink inside the box's middle band, none outside the box.
  t.box = {40, 40, 240, 100};
  t.align = HAlign::Center;
  t.valign = VAlign::Middle;
  dev->begin_frame(Color::black());
  dev->draw_text(t);
  Pixels p = grab();
  EXPECT_GT(lit_pixels(p, {40, 40, 240, 100}), 100);
  EXPECT_EQ(lit_pixels(p, {0, 0, 320, 40}), 0);
  // The box spans y 40 to 139, so this strip starts on the first row below it.
  EXPECT_EQ(lit_pixels(p, {0, 140, 320, 40}), 0);
  // The text is under 160 wide (checked above), so centring in 240 leaves at least (240 - 160) / 2
  // = 40 dark columns on the left.
  EXPECT_EQ(lit_pixels(p, {40, 40, 40, 100}), 0);  // centred: the left edge stays empty

  // Right aligned ink sits in the right part of the box.
  t.align = HAlign::Right;
  // A fresh black frame is needed, or the centred ink would still be there to count.
  dev->begin_frame(Color::black());
  dev->draw_text(t);
  Pixels r = grab();
  // The box ends at x = 280 and this area at 140, so ink wider than 140 px would reach into it.
  EXPECT_EQ(lit_pixels(r, {40, 40, 100, 100}), 0);
  EXPECT_GT(lit_pixels(r, {180, 40, 100, 100}), 100);
}

TEST_F(GfxTest, GlyphsAreCachedAcrossChangingLabels) {
  TextDraw t;
  t.size = 18;
  dev->begin_frame(Color::black());
  // All 200 labels differ but share 17 characters (seven in the prefix, ten digits), so a cache
  // keyed by whole labels would break the limit of 20.
  for (int i = 0; i < 200; ++i) {
    t.text = "Souls: " + std::to_string(i);
    dev->draw_text(t);
  }
  dev->present();
  // "Souls: " plus ten digits, whatever the number of frames.
  EXPECT_LE(dev->text().cached_glyphs(), 20u);
  EXPECT_EQ(dev->text().atlas_pages(), 1);
}

TEST_F(GfxTest, ColouredMarkupDrawsInItsColour) {
  TextDraw t;
  t.text = "<color=#ff0000>MMMM</color><color=blue>MMMM</color>";
  t.size = 24;
  t.box = {10, 10, 0, 0};
  // Both halves hold the same four letters, so the colour must change at exactly half the measured
  // width.
  float half = dev->measure_text(t).size.x / 2;
  dev->begin_frame(Color::black());
  dev->draw_text(t);
  Pixels p = grab();
  int red = 0, blue = 0, wrong = 0;
  for (int y = 10; y < 50; ++y)
    for (int x = 10; x < 10 + static_cast<int>(half * 2); ++x) {
      bool left = x < 10 + half;
      // Red right of the middle or blue left of it is wrong; the threshold of 100 ignores faint
      // edge pixels.
      if (p.r(x, y) > 100) (left ? red : wrong)++;
      if (p.b(x, y) > 100) (left ? wrong : blue)++;
    }
  EXPECT_GT(red, 50);
  EXPECT_GT(blue, 50);
  EXPECT_EQ(wrong, 0);
}

TEST(GfxTextFallback, WrongFontPathLogsOnceAndStillDraws) {
  log_set_echo(false);
  // The log is shared by the whole process, so old errors must go before the device is made, or
  // they would be counted below.
  log_clear();
  auto dev = GfxTest::make_device({"/nonexistent/fonts"});
  ASSERT_TRUE(dev);
  int errors = 0;
  for (const auto& l : log_lines())
    if (l.level == LogLevel::Error) {
      ++errors;
      EXPECT_NE(l.text.find("DejaVuSans.ttf"), std::string::npos) << l.text;
    }
  // Counted before any text is measured or drawn, so this covers what making the device logs.
  EXPECT_EQ(errors, 1);
  log_set_echo(true);
  EXPECT_TRUE(dev->text().using_fallback());

  TextDraw t;
  t.text = "Go to bed <b>now</b>";
  t.size = 18;
  TextMetrics m = dev->measure_text(t);
  EXPECT_EQ(m.lines, 1);
  EXPECT_GT(m.size.x, 100);
  dev->begin_frame(Color::black());
  t.box = {10, 10, 0, 0};
  dev->draw_text(t);
  dev->present();
  Pixels p;
  ASSERT_TRUE(dev->read_pixels(p.rgba, p.w, p.h));
  EXPECT_GT(lit_pixels(p, {10, 10, m.size.x, m.size.y}), 80);
  // Starts 2 px past the measured width: ink here would mean that measuring and drawing disagree.
  EXPECT_EQ(lit_pixels(p, {10 + m.size.x + 2, 0, 100, 100}), 0);
}
