/*
 * Parses JSON text into one flat array of nodes, with the children of each container side by side.
 * JsonParser walks the text by recursive descent and gives up at the first error, upon which
 * parse() empties the document. Values wait on a shared stack until their container ends, so inner
 * children are stored before outer ones and the root comes last. Containers hold an index and a
 * count while the array can still grow; parse() turns these into pointers at the end.
 */
#include "content/json_tree.hpp"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tw::content {

const char* JsonNode::type_name() const {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Boolean: return "boolean";
    case Kind::Integer:
    case Kind::Float: return "number";
    case Kind::String: return "string";
    case Kind::Array: return "array";
    case Kind::Object: return "object";
  }
  return "null";
}

// Searches backwards so that the last of several equal keys wins: in {"a":1,"a":2}, "a" is 2. A
// node that is not an object gives null, as does an absent name.
const JsonNode* JsonNode::find(std::string_view name) const {
  if (kind != Kind::Object) return nullptr;
  for (std::size_t i = count_; i-- > 0;)
    if (children_[i].key == name) return &children_[i];
  return nullptr;
}

class JsonParser {
 public:
  // The text is not copied and needs no terminator, so each read must first be checked against
  // end_.
  JsonParser(std::string_view text, JsonDocument& doc)
      : p_(text.data()), end_(text.data() + text.size()), nodes_(doc.nodes_) {}

  // The text must hold exactly one value: anything but white space after it is an error. The root
  // goes to out, not into nodes_.
  bool document(JsonNode& out) {
    // Only a hint: the cap of 65536 nodes keeps a huge text from reserving a huge block up front,
    // and the vector still grows past it when needed.
    nodes_.reserve(std::min<std::size_t>(std::size_t(end_ - p_) / 8, 1u << 16));  // about a value per 8 bytes
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;       // a byte order mark
    if (!value(out, 0)) return false;
    space();
    return p_ == end_;
  }

 private:
  void space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  // The length is tested first so that memcmp stays inside the text. What follows the word is left
  // to the caller, so "truex" fails there on the x.
  bool literal(const char* word, std::size_t n) {
    if (std::size_t(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }

  // depth counts the containers already open, so only '{' and '[' raise it. Any unexpected first
  // byte ends up in number(), which rejects it.
  bool value(JsonNode& out, int depth) {
    space();
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': out.kind = JsonNode::Kind::String; return string(out.text);
      case 't':
        out.kind = JsonNode::Kind::Boolean;
        out.boolean = true;
        return literal("true", 4);
      case 'f':
        out.kind = JsonNode::Kind::Boolean;
        out.boolean = false;
        return literal("false", 5);
      case 'n': out.kind = JsonNode::Kind::Null; return literal("null", 4);
      default: return number(out);
    }
  }

  // An array's values or an object's members go on the stack as they are read, and move into
  // the document side by side once the last is read.
  void close(JsonNode& out, std::size_t mark) {
    // mark is the stack height when the container began, so what lies above it is this container's
    // children alone. In [1,[2,3]] the inner array closes first and stores 2 and 3 at 0 and 1; the
    // outer one then stores 1 and the inner array at 2 and 3, and the root becomes node 4.
    out.first_ = nodes_.size();
    out.count_ = stack_.size() - mark;
    for (std::size_t i = mark; i < stack_.size(); ++i) nodes_.push_back(std::move(stack_[i]));
    stack_.resize(mark);
  }

  bool object(JsonNode& out, int depth) {
    // Limits the recursion through value(), so very deep nesting fails instead of using up the
    // call stack.
    if (depth > JsonNode::kMaxDepth) return false;
    out.kind = JsonNode::Kind::Object;
    const std::size_t mark = stack_.size();
    ++p_;  // {
    space();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      close(out, mark);
      return true;
    }
    for (;;) {
      space();
      if (p_ == end_ || *p_ != '"') return false;
      JsonNode member;
      // The key and its value share one node: value() below fills in the other fields and leaves
      // the key alone.
      if (!string(member.key)) return false;
      space();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      if (!value(member, depth)) return false;
      // Pushed only after value() returns, when nested containers have taken their own children
      // off the stack. Pushing earlier would mix this member with them.
      stack_.push_back(std::move(member));
      space();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        close(out, mark);
        return true;
      }
      // After a comma the loop demands another key, so {"a":1,} fails.
      if (*p_++ != ',') return false;
    }
  }

  bool array(JsonNode& out, int depth) {
    if (depth > JsonNode::kMaxDepth) return false;
    out.kind = JsonNode::Kind::Array;
    const std::size_t mark = stack_.size();
    ++p_;  // [
    space();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
      close(out, mark);
      return true;
    }
    for (;;) {
      JsonNode item;
      if (!value(item, depth)) return false;
      stack_.push_back(std::move(item));
      space();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        close(out, mark);
        return true;
      }
      // A comma must be followed by a value, so [1,] fails when value() meets the bracket.
      if (*p_++ != ',') return false;
    }
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Moves p_ on only once all four digits have proved valid.
  bool hex4(unsigned& out) {
    if (end_ - p_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex(p_[i]);
      if (h < 0) return false;
      out = out * 16 + unsigned(h);
    }
    p_ += 4;
    return true;
  }

  // Expects a valid code point; string() has already dealt with surrogates. U+20AC takes the
  // three-byte branch and becomes E2 82 AC.
  static void utf8(unsigned cp, std::string& out) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }

  // Bytes after a UTF-8 lead byte, each within lo..hi for the first and 80..BF for the rest.
  bool continuation(int count, unsigned char lo, unsigned char hi, std::string& out) {
    if (end_ - p_ < count) return false;
    for (int i = 0; i < count; ++i) {
      const auto b = static_cast<unsigned char>(p_[i]);
      if (b < (i == 0 ? lo : 0x80) || b > (i == 0 ? hi : 0xBF)) return false;
    }
    out.append(p_, std::size_t(count));
    p_ += count;
    return true;
  }

  bool string(std::string& out) {
    ++p_;  // the opening quote
    for (;;) {
      // The plain run up to the next quote, escape, control or non-ASCII byte in one append.
      const char* run = p_;
      while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
             static_cast<unsigned char>(*p_) < 0x80)
        ++p_;
      out.append(run, std::size_t(p_ - run));
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      // JSON allows control characters in a string only as escapes, so a raw line break is an
      // error.
      if (c < 0x20) return false;
      ++p_;
      if (c == '\\') {
        if (p_ == end_) return false;
        const char e = *p_++;
        switch (e) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            unsigned cp = 0;
            if (!hex4(cp)) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {  // a high surrogate wants its low one
              unsigned lo = 0;
              if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
              p_ += 2;
              if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
              // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
              // 0x1F600.
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
              return false;
            }
            utf8(cp, out);
            break;
          }
          default: return false;
        }
        continue;
      }
      // UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing above U+10FFFF.
      out += char(c);
      // Stays false for the lead bytes 80..C1 and F5..FF, which no branch takes. The narrower
      // ranges apply to the second byte: ED A0 80 would encode the surrogate D800 and fails
      // because A0 is above 9F.
      bool ok = false;
      if (c >= 0xC2 && c <= 0xDF) ok = continuation(1, 0x80, 0xBF, out);
      else if (c == 0xE0) ok = continuation(2, 0xA0, 0xBF, out);
      else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) ok = continuation(2, 0x80, 0xBF, out);
      else if (c == 0xED) ok = continuation(2, 0x80, 0x9F, out);
      else if (c == 0xF0) ok = continuation(3, 0x90, 0xBF, out);
      else if (c >= 0xF1 && c <= 0xF3) ok = continuation(3, 0x80, 0xBF, out);
      else if (c == 0xF4) ok = continuation(3, 0x80, 0x8F, out);
      if (!ok) return false;
    }
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // First checks the grammar and finds the end of the number, then converts it in the first way
  // that fits: as an exact integer, by one division, or with strtod.
  bool number(JsonNode& out) {
    const char* start = p_;
    bool negative = false, fraction = false;
    if (p_ < end_ && *p_ == '-') {
      negative = true;
      ++p_;
    }
    if (p_ == end_ || !digit(*p_)) return false;
    // A leading zero stands alone: "012" ends after the 0, and the caller then fails on the 1.
    if (*p_ == '0') ++p_;
    else
      while (p_ < end_ && digit(*p_)) ++p_;
    if (p_ < end_ && *p_ == '.') {
      fraction = true;
      ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      fraction = true;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
    }
    const std::size_t n = std::size_t(p_ - start);
    if (!fraction) {
      // A whole number: exact while it fits, as the library keeps it.
      unsigned long long mag = 0;
      bool fits = true;
      for (const char* d = start + (negative ? 1 : 0); d < p_; ++d) {
        const unsigned v = unsigned(*d - '0');
        // Tests before multiplying, since unsigned overflow would wrap unnoticed. With mag at
        // 1844674407370955161 a next digit of 5 still fits 64 bits and a 6 does not.
        if (mag > (std::numeric_limits<unsigned long long>::max() - v) / 10) {
          fits = false;
          break;
        }
        mag = mag * 10 + v;
      }
      // 2^63, the magnitude of the lowest long long. It has no positive counterpart in that type,
      // so it gets its own case below instead of a negation.
      const auto limit = static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1;
      if (fits && (!negative || mag <= limit)) {
        out.kind = JsonNode::Kind::Integer;
        out.integer = negative ? (mag == limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(mag))
                               : static_cast<long long>(mag);
        // A positive number is converted from mag, which may be larger than a long long can hold.
        out.number = negative ? static_cast<double>(out.integer) : static_cast<double>(mag);
        return true;
      }
    }
    // Most map numbers have a few digits and no exponent: digits / 10^k, both exact in a
    // double, and one division rounds as strtod does (correctly). Others go to strtod.
    {
      // "-12.50" gives digits 1250 and scale 2, so 1250 / 100 = 12.5, negated at the end.
      unsigned long long digits = 0;
      int count = 0, scale = 0;
      bool simple = true, after_point = false;
      for (const char* d = start + (negative ? 1 : 0); d < p_; ++d) {
        if (*d == '.') {
          after_point = true;
          continue;
        }
        if (!digit(*d)) {
          simple = false;  // an exponent
          break;
        }
        // Leading zeros do not use up the 15 digits: 0.001 has a count of 1 and a scale of 3.
        if (digits != 0 || *d != '0') ++count;
        digits = digits * 10 + unsigned(*d - '0');
        if (after_point) ++scale;
        if (count > 15) {
          simple = false;
          break;
        }
      }
      // 15 digits stay below 2^53, and 10^22 is the largest power of ten a double holds exactly.
      // Raising either limit would lose the correct rounding.
      if (simple && scale <= 22) {
        static constexpr double kTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double d = static_cast<double>(digits) / kTen[scale];
        out.kind = JsonNode::Kind::Float;
        out.number = negative ? -d : d;
        return true;
      }
    }
    // strtod wants the locale's decimal point and a terminated copy.
    char small[64];
    std::string big;
    char* buf = small;
    // Up to 63 characters fit the local buffer with their terminator; longer numbers use the
    // string, which must live until strtod is done.
    if (n + 1 > sizeof small) {
      big.resize(n + 1);
      buf = big.data();
    }
    std::memcpy(buf, start, n);
    buf[n] = '\0';
    // Under a locale with a decimal comma, "1.5e3" must become "1,5e3", or strtod would stop after
    // the 1.
    const char point = *std::localeconv()->decimal_point;
    if (point != '.')
      for (std::size_t i = 0; i < n; ++i)
        if (buf[i] == '.') buf[i] = point;
    char* stop = nullptr;
    const double d = std::strtod(buf, &stop);
    // 1e999 comes back as infinity and fails the parse, while a number too small for a double is
    // accepted as zero or nearly so.
    if (stop != buf + n || !std::isfinite(d)) return false;  // too big for a double
    out.kind = JsonNode::Kind::Float;
    out.number = d;
    return true;
  }

  const char* p_;
  const char* end_;
  std::vector<JsonNode>& nodes_;
  // Holds the finished children of all open containers, the innermost on top.
  std::vector<JsonNode> stack_;
};

// Clears the old tree first, so pointers to its nodes do not survive another call. Keys and
// strings are copied into the nodes, so the text may go away afterwards.
bool JsonDocument::parse(std::string_view text) {
  nodes_.clear();
  JsonNode root;
  if (!JsonParser(text, *this).document(root)) {
    nodes_.clear();
    return false;
  }
  // Must come before the loop below: adding a node can move the array and leave every stored child
  // pointer dangling.
  nodes_.push_back(std::move(root));
  // The document no longer grows: children can be found by address.
  for (JsonNode& n : nodes_) n.children_ = n.count_ ? &nodes_[n.first_] : nullptr;
  return true;
}

}  // namespace tw::content
