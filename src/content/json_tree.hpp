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

// One value of a JsonDocument. An array's values and an object's members lie side by side in
// the document, so a node is small and the whole tree is a few allocations.
class JsonNode {
 public:
  enum class Kind { Null, Boolean, Integer, Float, String, Array, Object };
  static constexpr int kMaxDepth = 256;

  Kind kind = Kind::Null;
  bool boolean = false;
  long long integer = 0;  // an Integer (one above the range of long long wraps, as cast)
  double number = 0;      // an Integer or a Float
  std::string text;       // a String
  std::string key;        // an object member's name

  bool is_number() const { return kind == Kind::Integer || kind == Kind::Float; }
  bool is_number_integer() const { return kind == Kind::Integer; }
  bool is_string() const { return kind == Kind::String; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_object() const { return kind == Kind::Object; }
  // "null", "boolean", "number", "string", "array", "object".
  const char* type_name() const;
  // An object's member (the last, if the name repeats), or nullptr.
  const JsonNode* find(std::string_view name) const;
  // An array's values or an object's members, in file order.
  std::size_t size() const { return count_; }
  const JsonNode& operator[](std::size_t i) const { return children_[i]; }

 private:
  friend class JsonDocument;
  friend class JsonParser;
  const JsonNode* children_ = nullptr;
  std::size_t first_ = 0, count_ = 0;  // while parsing: where the children lie in the document
};

class JsonDocument {
 public:
  // False (and the document empty) when the text is not one JSON value.
  bool parse(std::string_view text);
  const JsonNode& root() const { return nodes_.empty() ? null_ : nodes_.back(); }

 private:
  friend class JsonParser;
  std::vector<JsonNode> nodes_;  // every value, children before their parent, the root last
  JsonNode null_;
};

}  // namespace tw::content
