/*
 * Turns label markup into a flat list of code points, each stored with its own complete style. The
 * parser makes one pass: tags only change the running state, made of a colour stack, a size stack
 * and two counters, and all other text goes through next_cp and is stored with that state. Text
 * that fails as a tag is not an error; it comes out as ordinary characters.
 */
#include "platform/render/gfx/rich_text.hpp"

#include <cstdlib>

namespace tw::gfx {
namespace {

struct NamedColor {
  const char* name;
  std::uint32_t rgba;
};
constexpr NamedColor kNamed[] = {
    {"aqua", 0x00ffffff},    {"black", 0x000000ff},    {"blue", 0x0000ffff},      {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},    {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff},   {"green", 0x008000ff},
    {"grey", 0x808080ff},    {"gray", 0x808080ff},     {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff},   {"navy", 0x000080ff},      {"olive", 0x808000ff},
    {"orange", 0xffa500ff},  {"purple", 0x800080ff},   {"red", 0xff0000ff},       {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},    {"white", 0xffffffff},    {"yellow", 0xffff00ff},
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Next code point of `s` at `i`; malformed sequences yield U+FFFD and skip one byte.
char32_t next_cp(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The top bits of the lead byte give the length: 110 means two bytes, 1110 three, 11110 four. A
  // stray continuation byte gives 0, and the size check stops a sequence cut off at the end from
  // being read past it.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: C3 41
    // gives U+FFFD and then 'A'.
    if ((c >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += len;
  return cp;
}

std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

// `out` is written only on success, so a caller's colour survives a failed parse.
bool parse_color(std::string_view t, Color& out) {
  if (!t.empty() && t[0] == '#') {
    std::string_view h = t.substr(1);
    if (h.size() != 3 && h.size() != 6 && h.size() != 8) return false;
    int v[8];
    for (std::size_t i = 0; i < h.size(); ++i)
      if ((v[i] = hex_digit(h[i])) < 0) return false;
    // A short digit is doubled by * 17, so 8 becomes 136 (0x88), the same as writing 88.
    auto byte = [&](int k) { return h.size() == 3 ? v[k] * 17 : v[2 * k] * 16 + v[2 * k + 1]; };
    out = {byte(0) / 255.0f, byte(1) / 255.0f, byte(2) / 255.0f, h.size() == 8 ? byte(3) / 255.0f : 1.0f};
    return true;
  }
  for (const auto& n : kNamed) {
    if (equals_nocase(t, n.name)) {
      out = {((n.rgba >> 24) & 255) / 255.0f, ((n.rgba >> 16) & 255) / 255.0f, ((n.rgba >> 8) & 255) / 255.0f,
             (n.rgba & 255) / 255.0f};
      return true;
    }
  }
  return false;
}

std::vector<StyledChar> parse_rich_text(std::string_view s, const TextStyle& base, bool rich) {
  std::vector<StyledChar> out;
  out.reserve(s.size());
  // The bottom entry is the label's own style and is never popped, so back() stays valid however
  // many closing tags appear.
  std::vector<Color> colors{base.color};
  std::vector<float> sizes{base.size};
  int bold = 0, italic = 0;
  auto style = [&] {
    TextStyle st = base;
    st.color = colors.back();
    st.size = sizes.back();
    st.bold = base.bold || bold > 0;
    st.italic = base.italic || italic > 0;
    return st;
  };
  std::size_t i = 0;
  while (i < s.size()) {
    if (rich && s[i] == '<') {
      std::size_t close = s.find('>', i + 1);
      if (close != std::string_view::npos) {
        std::string_view tag = s.substr(i + 1, close - i - 1);
        bool known = true;
        if (equals_nocase(tag, "b")) {
          ++bold;
        } else if (equals_nocase(tag, "/b")) {
          if (bold > 0) --bold;
        } else if (equals_nocase(tag, "i")) {
          ++italic;
        } else if (equals_nocase(tag, "/i")) {
          if (italic > 0) --italic;
        } else if (equals_nocase(tag, "/color")) {
          if (colors.size() > 1) colors.pop_back();
        } else if (equals_nocase(tag, "/size")) {
          if (sizes.size() > 1) sizes.pop_back();
        } else if (tag.size() > 6 && equals_nocase(tag.substr(0, 6), "color=")) {
          Color c;
          known = parse_color(unquote(tag.substr(6)), c);
          if (known) colors.push_back(c);
        } else if (tag.size() > 5 && equals_nocase(tag.substr(0, 5), "size=")) {
          std::string v(unquote(tag.substr(5)));
          char* end = nullptr;
          float n = std::strtof(v.c_str(), &end);
          bool percent = end && *end == '%';
          // The value must be a positive number with at most one % after it, so 12px is rejected.
          // A percentage is of the label's size, not the enclosing tag's: 50% inside 50% of a 24
          // pixel label is still 12.
          known = end != v.c_str() && (*end == 0 || (percent && end[1] == 0)) && n > 0;
          if (known) sizes.push_back(percent ? base.size * n / 100.0f : n);
        } else {
          known = false;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    // After an unknown tag only its '<' is emitted and scanning resumes at the next byte, so a
    // valid tag that starts inside the unknown one still takes effect.
    out.push_back({next_cp(s, i), style()});
  }
  return out;
}

}  // namespace tw::gfx
