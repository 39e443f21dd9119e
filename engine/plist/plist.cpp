/*
 * Turns XML property list text into trees of Value and converts those values when they are read.
 * dictionaryFromFile() goes through loadPlistFile(), which fetches the asset's bytes and hands
 * them to parsePlist(); there pugixml builds a document and Reader walks it recursively, making
 * one Value per value element. A failing Reader function returns false with a message in `error`,
 * and the callers pass that outward, loadPlistFile() putting the asset name in front. The caller's
 * `out` gets the tree only once all of it has been read. In a Value, type_ decides which stored
 * field counts.
 */
#include "engine/plist/plist.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/number_text.h"

namespace vexel {

// ---------------------------------------------------------------- Value

Value::Value() = default;
Value::Value(bool v) : type_(Type::BOOLEAN), b_(v) {}
Value::Value(int v) : type_(Type::INTEGER), i_(v) {}
Value::Value(int64_t v) : type_(Type::INTEGER), i_(v) {}
Value::Value(double v) : type_(Type::REAL), d_(v) {}
Value::Value(float v) : type_(Type::REAL), d_(v) {}
// A null pointer becomes the empty string, since constructing std::string from null is undefined;
// the type is STRING either way, not NONE.
Value::Value(const char* v) : type_(Type::STRING), s_(v ? v : "") {}
Value::Value(std::string v) : type_(Type::STRING), s_(std::move(v)) {}
Value::Value(ValueVector v) : type_(Type::VECTOR), vec_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::MAP), map_(std::make_unique<ValueMap>(std::move(v))) {}

// The containers sit behind unique_ptr, which cannot be copied, so they are cloned here. Cloning a
// container copies its elements through this same constructor, so the cost grows with the whole
// subtree.
Value::Value(const Value& o) : type_(o.type_), b_(o.b_), i_(o.i_), d_(o.d_), s_(o.s_) {
  if (o.vec_) vec_ = std::make_unique<ValueVector>(*o.vec_);
  if (o.map_) map_ = std::make_unique<ValueMap>(*o.map_);
}

Value::Value(Value&& o) noexcept
    : type_(o.type_),
      b_(o.b_),
      i_(o.i_),
      d_(o.d_),
      s_(std::move(o.s_)),
      vec_(std::move(o.vec_)),
      map_(std::move(o.map_)) {
  // The scalar fields keep their old contents, but with type_ at NONE the source reads as null and
  // no accessor looks at them.
  o.type_ = Type::NONE;
}

Value& Value::operator=(const Value& o) {
  if (this != &o) {
    // Copying before touching any field lets `o` be an element inside this value's own tree, and
    // leaves this value unchanged if the copy throws.
    Value copy(o);
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& o) noexcept {
  if (this != &o) {
    type_ = o.type_;
    b_ = o.b_;
    i_ = o.i_;
    d_ = o.d_;
    s_ = std::move(o.s_);
    vec_ = std::move(o.vec_);
    map_ = std::move(o.map_);
    o.type_ = Type::NONE;
  }
  return *this;
}

Value::~Value() = default;

void Value::reset() {
  type_ = Type::NONE;
  b_ = false;
  i_ = 0;
  d_ = 0;
  s_.clear();
  vec_.reset();
  map_.reset();
}

namespace {

// White space as XML has it (and as every locale agrees on): the text of a number may be padded.
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Returns a view into the caller's text, not a copy, so it is valid only as long as that text.
// All-blank input gives an empty view.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && isSpace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool parseInt64(std::string_view text, int64_t& out) { return parseNumber(trimmed(text), out); }

// Decimal reals, the same under every process locale ("0.6", never "0,6").
bool parseDouble(std::string_view text, double& out) { return parseNumber(trimmed(text), out); }

// Truncates toward zero (2.9 gives 2, -2.9 gives -2). Casting a NaN or an out-of-range double to
// an integer is undefined, so those cases are answered before the cast. The limit is 2^63, one
// more than INT64_MAX, which a double cannot hold exactly; hence >= and not >.
int64_t clampToInt64(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9.2233720368547758e18) return INT64_MAX;
  if (d <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<int64_t>(d);
}

}  // namespace

bool Value::asBool() const {
  switch (type_) {
    case Type::BOOLEAN:
      return b_;
    case Type::INTEGER:
      return i_ != 0;
    case Type::REAL:
      return d_ != 0;
    case Type::STRING: {
      std::string lower = s_;
      // Lowers A to Z by hand so the result does not depend on the process locale; bytes outside
      // that range pass through.
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
      if (lower == "true" || lower == "yes") return true;
      double d;
      // Other strings count as true only when they parse as a non-zero number: "2" is true, while
      // "0.0" and "on" are false.
      return parseDouble(s_, d) && d != 0;
    }
    default:
      return false;
  }
}

int64_t Value::asInt64() const {
  switch (type_) {
    case Type::BOOLEAN:
      return b_ ? 1 : 0;
    case Type::INTEGER:
      return i_;
    case Type::REAL:
      return clampToInt64(d_);
    case Type::STRING: {
      int64_t i;
      // The integer parse comes first because a double is exact only up to 2^53: 9007199254740993
      // keeps its last digit this way. Text refused as an integer gets a second try as a real,
      // then is truncated and clamped.
      if (parseInt64(s_, i)) return i;
      double d;
      if (parseDouble(s_, d)) return clampToInt64(d);
      return 0;
    }
    default:
      return 0;
  }
}

int Value::asInt() const {
  const int64_t v = asInt64();
  // Saturates instead of wrapping: 3000000000 comes back as 2147483647.
  return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

double Value::asDouble() const {
  switch (type_) {
    case Type::BOOLEAN:
      return b_ ? 1 : 0;
    case Type::INTEGER:
      return static_cast<double>(i_);
    case Type::REAL:
      return d_;
    case Type::STRING: {
      double d;
      return parseDouble(s_, d) ? d : 0;
    }
    default:
      return 0;
  }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

// Null and both container types give an empty string; describe() is the one that tells them apart.
std::string Value::asString() const {
  switch (type_) {
    case Type::STRING:
      return s_;
    case Type::BOOLEAN:
      return b_ ? "true" : "false";
    case Type::INTEGER:
      return std::to_string(i_);
    case Type::REAL:
      return formatShortest(d_);
    default:
      return std::string();
  }
}

const ValueVector& Value::asValueVector() const {
  // One shared object that lives until the program ends, so the returned reference stays valid
  // even for a value that is not an array.
  static const ValueVector empty;
  return type_ == Type::VECTOR && vec_ ? *vec_ : empty;
}

const ValueMap& Value::asValueMap() const {
  static const ValueMap empty;
  return type_ == Type::MAP && map_ ? *map_ : empty;
}

ValueVector& Value::asValueVector() {
  // A value of another type loses its contents here, so check getType() before calling this on
  // data that must survive.
  if (type_ != Type::VECTOR || !vec_) {
    reset();
    type_ = Type::VECTOR;
    vec_ = std::make_unique<ValueVector>();
  }
  return *vec_;
}

ValueMap& Value::asValueMap() {
  if (type_ != Type::MAP || !map_) {
    reset();
    type_ = Type::MAP;
    map_ = std::make_unique<ValueMap>();
  }
  return *map_;
}

bool Value::operator==(const Value& o) const {
  // Types must match before contents are compared: integer 1 does not equal real 1 or the string
  // "1".
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::NONE:
      return true;
    case Type::BOOLEAN:
      return b_ == o.b_;
    case Type::INTEGER:
      return i_ == o.i_;
    case Type::REAL:
      return d_ == o.d_;
    case Type::STRING:
      return s_ == o.s_;
    case Type::VECTOR:
      // `this` is const here, so the const overload is chosen and comparing never converts a
      // value. Elements are compared recursively through this operator.
      return asValueVector() == o.asValueVector();
    case Type::MAP:
      return asValueMap() == o.asValueMap();
  }
  return false;
}

std::string Value::describe() const {
  switch (type_) {
    case Type::NONE:
      return "null";
    case Type::BOOLEAN:
      return b_ ? "true" : "false";
    case Type::INTEGER:
      return "integer " + asString();
    case Type::REAL:
      return "real " + asString();
    case Type::STRING:
      return "string " + Trace::quote(s_);
    case Type::VECTOR:
      return "array (" + std::to_string(asValueVector().size()) + " items)";
    case Type::MAP:
      return "dict (" + std::to_string(asValueMap().size()) + " keys)";
  }
  return "?";
}

// ---------------------------------------------------------------- reader

namespace {

// Bounds the recursion in Reader::value(), and with it the stack needed to read, copy or destroy
// the resulting tree.
constexpr int kMaxDepth = 200;

// Walks the parsed document and keeps the first failure in `error`. It holds a bare pointer to the
// source text, used to turn offsets into line numbers, so that text must outlive the reader.
class Reader {
 public:
  Reader(const char* data, std::size_t size) : data_(data), size_(size) {}

  // Always returns false, so a caller can record the message and leave in one statement.
  bool fail(const pugi::xml_node& at, const std::string& what) {
    error = "line " + std::to_string(lineOf(at.offset_debug())) + ": " + what;
    return false;
  }

  int lineOf(std::ptrdiff_t offset) const {
    if (offset < 0) return 0;
    const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(offset), size_);
    return 1 + static_cast<int>(std::count(data_, data_ + end, '\n'));
  }

  // The character data of a leaf element; element children are an error.
  bool text(const pugi::xml_node& node, std::string& out) {
    pugi::xml_node c = node.first_child();
    if (c && !c.next_sibling() && c.type() == pugi::node_pcdata) {  // the usual case: one text node
      out.assign(c.value());
      return true;
    }
    out.clear();
    // Text may arrive in several pieces, around a CDATA section or a comment, and they are joined
    // in order: a<![CDATA[b]]>c reads as "abc".
    for (; c; c = c.next_sibling()) {
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
        out += c.value();
      } else if (c.type() == pugi::node_element) {
        return fail(c, std::string("unexpected <") + c.name() + "> inside <" + node.name() + ">");
      }
    }
    return true;
  }

  // Only plain text can be blank. A CDATA section never is, so even one holding just spaces counts
  // as stray text in a container.
  static bool isBlank(const pugi::xml_node& n) {
    if (n.type() != pugi::node_pcdata) return false;
    for (const char* p = n.value(); *p; ++p)
      if (!isSpace(static_cast<unsigned char>(*p))) return false;
    return true;
  }

  static bool ignorable(const pugi::xml_node& n) {
    return n.type() == pugi::node_comment || n.type() == pugi::node_pi || isBlank(n);
  }

  // Element children of a container; stray text is an error.
  bool elements(const pugi::xml_node& node, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element) {
        out.push_back(c);
      } else if ((c.type() == pugi::node_pcdata && !isBlank(c)) || c.type() == pugi::node_cdata) {
        return fail(c, std::string("stray text inside <") + node.name() + ">");
      }
    }
    return true;
  }

  // Collects six bits per character in `acc` and emits a byte whenever eight or more are waiting.
  // For "TW" the digits 19 and 22 make 1238 in twelve bits; shifting right by 4 gives 77, the
  // letter M, and four bits wait for the next digit. White space is skipped.
  static bool decodeBase64(const std::string& in, std::string& out) {
    auto val = [](unsigned char c) -> int {
      if (c >= 'A' && c <= 'Z') return c - 'A';
      if (c >= 'a' && c <= 'z') return c - 'a' + 26;
      if (c >= '0' && c <= '9') return c - '0' + 52;
      if (c == '+') return 62;
      if (c == '/') return 63;
      return -1;
    };
    out.clear();
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (unsigned char c : in) {
      if (isSpace(c)) continue;
      if (c == '=') {
        padding = true;
        continue;
      }
      const int v = val(c);
      // Once '=' has been seen, only more '=' or white space may follow.
      if (v < 0 || padding) return false;
      // Old bits shift out of the top of `acc` harmlessly: at most 12 low bits are still needed at
      // this point.
      acc = (acc << 6) | uint32_t(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out.push_back(static_cast<char>((acc >> bits) & 0xFF));
      }
    }
    return true;
  }

  // Converts one element, calling itself for the children of arrays and dictionaries. `out` is
  // assigned only when the element has succeeded as a whole. The top value has depth 0, so depth
  // 200 is still read and 201 is refused.
  bool value(const pugi::xml_node& node, Value& out, int depth) {
    if (depth > kMaxDepth) return fail(node, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    const std::string_view name = node.name();
    std::string s;
    if (name == "string" || name == "date") {
      if (!text(node, s)) return false;
      out = Value(std::move(s));
      return true;
    }
    if (name == "integer") {
      if (!text(node, s)) return false;
      int64_t i;
      // Stricter than Value::asInt64(): a number out of range is an error here, not clamped.
      if (!parseInt64(s, i)) return fail(node, "<integer> " + Trace::quote(s) + " is not a whole number in range");
      out = Value(i);
      return true;
    }
    if (name == "real") {
      if (!text(node, s)) return false;
      double d;
      if (!parseDouble(s, d)) return fail(node, "<real> " + Trace::quote(s) + " is not a number");
      out = Value(d);
      return true;
    }
    if (name == "true" || name == "false") {
      if (!text(node, s)) return false;
      if (s.find_first_not_of(" \t\r\n") != std::string::npos)
        return fail(node, "<" + std::string(name) + "/> with content");
      out = Value(name == "true");
      return true;
    }
    if (name == "data") {
      if (!text(node, s)) return false;
      std::string bytes;
      if (!decodeBase64(s, bytes)) return fail(node, "<data> is not valid base64");
      // The decoded bytes are stored as a STRING and may include zero bytes, so use the string's
      // size and not strlen.
      out = Value(std::move(bytes));
      return true;
    }
    if (name == "array") {
      ValueVector vec;
      std::size_t count = 0;
      for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) count += c.type() == pugi::node_element;
      vec.reserve(count);
      for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
          // The element is built in place. Nested calls fill vectors of their own, so the
          // reference to vec.back() stays good during the recursion.
          vec.emplace_back();
          if (!value(c, vec.back(), depth + 1)) return false;
        } else if (!ignorable(c)) {
          return fail(c, "stray text inside <array>");
        }
      }
      out = Value(std::move(vec));
      return true;
    }
    if (name == "dict") {
      ValueMap map;
      pugi::xml_node keyNode;  // the key waiting for its value
      std::string key;
      for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) {
          if (!ignorable(c)) return fail(c, "stray text inside <dict>");
          continue;
        }
        const bool isKey = std::string_view(c.name()) == "key";
        // Keys and values must alternate. An empty keyNode means a key is due; a set one means
        // `key` is waiting for its value, and the node is kept so an error can name its line.
        if (!keyNode) {
          if (!isKey) return fail(c, std::string("<dict> expects <key>, found <") + c.name() + ">");
          if (!text(c, key)) return false;
          keyNode = c;
          continue;
        }
        if (isKey) return fail(c, "key " + Trace::quote(key) + " has no value");
        Value& slot = map[key];  // a repeated key: the last one wins
        if (!value(c, slot, depth + 1)) return false;
        keyNode = pugi::xml_node();
      }
      // Catches a key that is the last element of the dictionary, which the loop has no following
      // element to check against.
      if (keyNode) return fail(keyNode, "key " + Trace::quote(key) + " has no value");
      out = Value(std::move(map));
      return true;
    }
    return fail(node, "unknown element <" + std::string(name) + ">");
  }

  std::string error;

 private:
  const char* data_;
  std::size_t size_;
};

}  // namespace

bool parsePlist(const char* data, std::size_t size, Value& out, std::string* error) {
  // Cleared before any check, so every failing return leaves `out` null.
  out = Value();
  auto setError = [&](const std::string& e) {
    if (error) *error = e;
    return false;
  };
  if (!data || size == 0) return setError("empty property list");
  if (size >= 6 && std::memcmp(data, "bplist", 6) == 0) return setError("binary property lists are not supported");

  pugi::xml_document doc;
  // parse_ws_pcdata_single keeps white-space text when it is an element's only child, so <string>
  // </string> stays one space while indentation between elements is dropped. Fixing the encoding
  // to UTF-8 avoids a conversion, so pugixml's offsets match `data` as lineOf() needs.
  const pugi::xml_parse_result parsed =
      doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
  Reader reader(data, size);
  if (!parsed) {
    return setError("line " + std::to_string(reader.lineOf(parsed.offset)) +
                    ": malformed XML: " + parsed.description());
  }
  pugi::xml_node root = doc.document_element();
  if (!root) return setError("no root element");
  pugi::xml_node top = root;
  // The <plist> wrapper is optional: any other root element is read as the value itself.
  if (std::string_view(root.name()) == "plist") {
    std::vector<pugi::xml_node> items;
    if (!reader.elements(root, items)) return setError(reader.error);
    if (items.size() != 1) {
      return setError("line " + std::to_string(reader.lineOf(root.offset_debug())) +
                      ": <plist> must hold exactly one value, found " + std::to_string(items.size()));
    }
    top = items[0];
  }
  Value v;
  if (!reader.value(top, v, 0)) return setError(reader.error);
  out = std::move(v);
  return true;
}

bool loadPlistFile(const std::string& assetName, Value& out, std::string* error) {
  out = Value();
  if (!FileUtils::instance().isFileExist(assetName)) {
    if (error) *error = assetName + ": not found";
    return false;
  }
  std::vector<uint8_t> bytes;
  std::string why;
  if (!FileUtils::instance().readAsset(assetName, bytes, &why)) {
    if (error) *error = assetName + ": cannot be read (" + why + ")";
    return false;
  }
  why.clear();
  // An empty file needs no check of its own; parsePlist() refuses size 0 before it touches the
  // pointer.
  if (!parsePlist(reinterpret_cast<const char*>(bytes.data()), bytes.size(), out, &why)) {
    if (error) *error = assetName + ": " + why;
    return false;
  }
  return true;
}

ValueMap dictionaryFromFile(const std::string& assetName) {
  // Tested ahead of loadPlistFile(), which would report a missing file as an ordinary error, so
  // that absence is traced and not warned about.
  if (!FileUtils::instance().isFileExist(assetName)) {
    Trace::instance().missing(assetName);
    return ValueMap();
  }
  Value root;
  std::string error;
  if (!loadPlistFile(assetName, root, &error)) {
    warn("property list %s", error.c_str());
    return ValueMap();
  }
  // Must come before the mutable asValueMap() below, which would silently turn any other root into
  // an empty dictionary.
  if (root.getType() != Value::Type::MAP) {
    warn("property list %s: the root is %s, not a dictionary", assetName.c_str(), root.describe().c_str());
    return ValueMap();
  }
  return std::move(root.asValueMap());
}

}  // namespace vexel
