/*
 * Holds the JSON reader to the same answers as nlohmann::json, which serves as the reference. A
 * table of texts goes through both parsers: they must agree on whether a text is accepted, and an
 * accepted tree is rebuilt by as_library into the library's own value so that a plain == can
 * compare the two. The committed forest map then takes the same route as a real sample. The second
 * test reads nodes directly, for key lookup, type names and the nesting limit, where the reader
 * keeps a bound of its own.
 */
#include "content/json_tree.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

using tw::content::JsonDocument;
using tw::content::JsonNode;

namespace {

// The node as the general library's value, to hold the two readers to the same result.
nlohmann::json as_library(const JsonNode& n) {
  // The library compares numbers by value across its number types, so an Integer node still equals
  // a number the library stored as unsigned.
  switch (n.kind) {
    case JsonNode::Kind::Null: return nullptr;
    case JsonNode::Kind::Boolean: return n.boolean;
    case JsonNode::Kind::Integer: return n.integer;
    case JsonNode::Kind::Float: return n.number;
    case JsonNode::Kind::String: return n.text;
    case JsonNode::Kind::Array: {
      nlohmann::json a = nlohmann::json::array();
      for (std::size_t i = 0; i < n.size(); ++i) a.push_back(as_library(n[i]));
      return a;
    }
    case JsonNode::Kind::Object: {
      nlohmann::json o = nlohmann::json::object();
      // Assigning by key lets a later child replace an earlier one of the same name, so {"k": 1,
      // "k": 2} comes out as k = 2.
      for (std::size_t i = 0; i < n.size(); ++i) o[n[i].key] = as_library(n[i]);
      return o;
    }
  }
  return nullptr;
}

// Three parent steps lead from tests/content/ up to the root. A file that can't be opened gives an
// empty string, which the parse assertion then reports.
std::string committed_map() {
  std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  if (const char* d = std::getenv("TW_TEST_DATA"); d && d[0]) root = d;
  std::ifstream in(root / "data/maps/forest.json", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Whatever the library takes, this takes, with the same values; whatever it refuses, this
// refuses (a damaged map must fail the same way it did).
TEST(JsonTree, AgreesWithTheLibrary) {
  const char* cases[] = {
      // values
      "{}",
      "[]",
      " [1, -2, 3.5, -0, 0.25e2, 1E-3, 1e+2] ",
      "true",
      "false",
      "null",
      "\"\"",
      "{\"a\": {\"b\": [[], {}]}, \"c\": null}",
      "9223372036854775807",
      "-9223372036854775808",
      "9223372036854775808",
      "18446744073709551615",
      "18446744073709551616",
      "-9223372036854775809",
      "123456789012345678901234567890",
      "[0.1, 2.675, -1.005, 0.000001, 54.69, -0.0, 999999999999999.9, 123456789012345.6, 0.30000000000000004]",
      "[9007199254740993.0, 1.7976931348623157e308, 4.9e-324, 0.0000000000000000000000123]",
      "\xEF\xBB\xBF[1]",
      // strings
      "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"",
      "\"\\u00e9\\u20AC\\ud83d\\ude00\\u0000x\"",
      "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
      "{\"k\": 1, \"k\": 2}",
      // refused
      "",
      " ",
      "[1,]",
      "[,1]",
      "{\"a\" 1}",
      "{\"a\":1,}",
      "{a:1}",
      "[01]",
      "[1.]",
      "[.5]",
      "[-]",
      "[1e]",
      "[+1]",
      "[1 2]",
      "tru",
      "nul",
      "[true false]",
      "\"open",
      "\"tab\there\"",
      "\"\\x\"",
      "\"\\u12\"",
      "\"\\ud800\"",
      "\"\\udc00\"",
      "\"\\ud800\\u0041\"",
      "\"\xC0\xAF\"",
      "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xE2\x82\"",
      "\"\xFF\"",
      "[1e400]",
      "[-1e400]",
      "[NaN]",
      "[1] x",
      "// c\n[1]",
      "[1]\n/* c */",
      "[\"a\"]]",
      "{}{}",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // With exceptions off, a refused text comes back as a discarded value, which is_discarded()
    // tells apart from a parsed null.
    const nlohmann::json lib = nlohmann::json::parse(text, nullptr, false);
    JsonDocument doc;
    const bool ok = doc.parse(text);
    ASSERT_EQ(ok, !lib.is_discarded());
    if (ok) {
      EXPECT_EQ(as_library(doc.root()), lib);
    }
  }
  JsonDocument doc;
  ASSERT_TRUE(doc.parse(committed_map()));
  EXPECT_EQ(as_library(doc.root()), nlohmann::json::parse(committed_map()));
}

TEST(JsonTree, ReadsAsTheMapReaderAsks) {
  JsonDocument doc;
  ASSERT_TRUE(doc.parse("{\"pos\": [1, 2.5], \"name\": \"x\", \"pos\": [3, 4]}"));
  const JsonNode& n = doc.root();
  const JsonNode* pos = n.find("pos");
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(pos->size(), 2u);
  EXPECT_TRUE((*pos)[0].is_number_integer());
  EXPECT_EQ((*pos)[0].number, 3.0) << "a repeated key: the last wins, as in the library";
  EXPECT_EQ(n.find("none"), nullptr);
  EXPECT_STREQ(n.type_name(), "object");
  EXPECT_STREQ(n.find("name")->type_name(), "string");
  // Integers and floats share one type name: this element is the integer 4.
  EXPECT_STREQ((*pos)[1].type_name(), "number");

  // Nesting beyond the limit is refused rather than taking the stack down.
  const std::string deep = std::string(JsonNode::kMaxDepth + 1, '[') + std::string(JsonNode::kMaxDepth + 1, ']');
  EXPECT_FALSE(doc.parse(deep));
  // The document still held the object from the first parse, so this shows that a failure clears
  // the old tree.
  EXPECT_FALSE(doc.root().is_object()) << "a failed parse leaves nothing behind";
  // Exactly kMaxDepth levels must pass, and the same document must be usable again after a
  // failure.
  const std::string fine = std::string(JsonNode::kMaxDepth, '[') + std::string(JsonNode::kMaxDepth, ']');
  EXPECT_TRUE(doc.parse(fine));
}
