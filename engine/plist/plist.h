#pragma once
// XML property lists: dictionaries, arrays, strings, integers, reals and booleans (dates are
// read as strings, data as its decoded bytes), read into Value trees. Used for the
// localisation dictionary and the particle definitions.
//
// Value is a plain value type (copies are deep). The as*() accessors convert where a
// sensible conversion exists (a numeric string to a number, a number to its text, "true" /
// non-zero to true) and otherwise return an empty or zero value; they never throw.
//
// Reading rules: integers are int64; a repeated dictionary key keeps its last value;
// whitespace-only strings are kept as they are; nesting deeper than 200 levels, binary
// property lists and malformed XML are refused with a message naming the line and the fault
// ("line 6: <integer> "x" is not a whole number in range", "key "a" has no value").
//
//   Value root;
//   std::string error;
//   if (!loadPlistFile("sparkle.plist", root, &error)) warn("%s", error.c_str());
//   float life = root.asValueMap()["particleLifespan"].asFloat();

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vexel {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
 public:
  enum class Type { NONE, BOOLEAN, INTEGER, REAL, STRING, VECTOR, MAP };

  Value();
  explicit Value(bool v);
  explicit Value(int v);
  explicit Value(int64_t v);
  explicit Value(double v);
  explicit Value(float v);
  explicit Value(const char* v);
  explicit Value(std::string v);
  explicit Value(ValueVector v);
  explicit Value(ValueMap v);
  Value(const Value& o);
  Value(Value&& o) noexcept;
  Value& operator=(const Value& o);
  Value& operator=(Value&& o) noexcept;
  ~Value();

  Type getType() const { return type_; }
  bool isNull() const { return type_ == Type::NONE; }

  bool asBool() const;
  int asInt() const;
  int64_t asInt64() const;
  float asFloat() const;
  double asDouble() const;
  std::string asString() const;
  // The container itself when the value is one; otherwise a shared empty container.
  const ValueVector& asValueVector() const;
  const ValueMap& asValueMap() const;
  // Mutable access; turns the value into an (empty) container of that kind first if needed.
  ValueVector& asValueVector();
  ValueMap& asValueMap();

  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }
  // A short description for messages and test output ("integer 3", "dict (2 keys)").
  std::string describe() const;

 private:
  void reset();
  Type type_ = Type::NONE;
  bool b_ = false;
  int64_t i_ = 0;
  double d_ = 0;
  std::string s_;
  std::unique_ptr<ValueVector> vec_;
  std::unique_ptr<ValueMap> map_;
};

// Parses an XML property list held in memory. On failure returns false, leaves `out` null and
// puts a message naming the line and what is wrong into *error (when given).
bool parsePlist(const char* data, std::size_t size, Value& out, std::string* error);
inline bool parsePlist(const std::string& text, Value& out, std::string* error) {
  return parsePlist(text.data(), text.size(), out, error);
}

// Reads an asset (resolved through FileUtils) and parses it. A missing file is an error
// ("... not found") but is not traced here: the caller decides whether it is a `missing` asset.
bool loadPlistFile(const std::string& assetName, Value& out, std::string* error);

// The root dictionary of an asset. A missing file is traced as `missing "F"`; a malformed
// file or a root that is not a dictionary is logged with a warning. Both give an empty map.
ValueMap dictionaryFromFile(const std::string& assetName);

}  // namespace vexel
