#pragma once
// A small JSON reader for the forest map, read at every night's start: the values go into
// vectors and the numbers are read in place, several times faster than the general JSON
// library builds its tree. It takes what that library takes (RFC 8259 without comments,
// strings checked as UTF-8, a number too big for a double refused), except nesting deeper than
// kMaxDepth, which no map has.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tw::content {

class JsonNode {
 public:
  enum class Kind { Null, Boolean, Integer, Float, String, Array, Object };
  static constexpr int kMaxDepth = 256;

  Kind kind = Kind::Null;
  bool boolean = false;
  long long integer = 0;          // an Integer (one above the range of long long wraps, as cast)
  double number = 0;              // an Integer or a Float
  std::string text;               // a String
  std::vector<JsonNode> items;    // an Array's values, an Object's values
  std::vector<std::string> keys;  // an Object's keys, beside its values

  bool is_number() const { return kind == Kind::Integer || kind == Kind::Float; }
  bool is_number_integer() const { return kind == Kind::Integer; }
  bool is_string() const { return kind == Kind::String; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_object() const { return kind == Kind::Object; }
  // "null", "boolean", "number", "string", "array", "object".
  const char* type_name() const;
  // An Object's value for the key (the last, if the key repeats), or nullptr.
  const JsonNode* find(std::string_view key) const;
  std::size_t size() const { return items.size(); }
  const JsonNode& operator[](std::size_t i) const { return items[i]; }
};

// False (and `out` unspecified) when the text is not one JSON value.
bool parse_json(std::string_view text, JsonNode& out);

}  // namespace tw::content
