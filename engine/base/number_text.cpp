#include "engine/base/number_text.h"

#include <locale.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

// A C++ library without floating-point from_chars (older libc++, as in Android's NDK) reads
// reals with strtod_l() under the "C" locale instead; VEXEL_NUMBER_TEXT_STRTOD forces that.
#if defined(__cpp_lib_to_chars) && !defined(VEXEL_NUMBER_TEXT_STRTOD)
#define VEXEL_FLOAT_FROM_CHARS 1
#endif

namespace vexel {

namespace {

locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

#ifndef VEXEL_FLOAT_FROM_CHARS
double cStrto(const char* s, char** end, double) { return strtod_l(s, end, cLocale()); }
float cStrto(const char* s, char** end, float) { return strtof_l(s, end, cLocale()); }
#endif

template <typename T>
bool parseWith(std::string_view text, T& out, std::chars_format fmt) {
  // from_chars takes '-' but not '+'; a sign followed by another sign is not a number.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return false;
  }
  if (text.empty()) return false;
  T value{};
#ifdef VEXEL_FLOAT_FROM_CHARS
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value, fmt);
  if (ec != std::errc() || p != end) return false;
#else
  // strtod also skips leading white space and reads hexadecimal: neither is a number here.
  const std::string_view body = text.front() == '-' ? text.substr(1) : text;
  if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.' ||
                        body.front() == 'i' || body.front() == 'I' || body.front() == 'n' || body.front() == 'N'))
    return false;
  if (body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) return false;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  value = cStrto(copy.c_str(), &end, T{});
  if (end != copy.c_str() + copy.size()) return false;
  // Out of range: overflow, or an underflow to zero.
  if (errno == ERANGE && (std::isinf(value) || value == 0)) return false;
  (void)fmt;
#endif
  out = value;
  return true;
}

template <typename T>
bool parseInteger(std::string_view text, T& out) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return false;
  }
  if (text.empty()) return false;
  T value{};
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value, 10);
  if (ec != std::errc() || p != end) return false;
  out = value;
  return true;
}

// Enough for "%.Nf" of the largest double: 309 integer digits, sign, point, N decimals.
std::string toChars(double v, int precision, std::chars_format fmt) {
  if (precision < 0) precision = 0;
  if (precision > 1074) precision = 1074;  // past this every double's digits are exact zeros
  std::string buf(size_t(precision) + 330, '\0');
  const auto [p, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, fmt, precision);
  if (ec != std::errc()) return std::string();
  buf.resize(size_t(p - buf.data()));
  return buf;
}

}  // namespace

bool parseNumber(std::string_view text, double& out) { return parseWith(text, out, std::chars_format::general); }
bool parseNumber(std::string_view text, float& out) { return parseWith(text, out, std::chars_format::general); }
bool parseNumber(std::string_view text, int64_t& out) { return parseInteger(text, out); }
bool parseNumber(std::string_view text, int& out) { return parseInteger(text, out); }

std::string formatFixed(double v, int decimals) { return toChars(v, decimals, std::chars_format::fixed); }

std::string formatGeneral(double v, int precision) {
  // printf treats "%.0g" as precision 1.
  return toChars(v, precision == 0 ? 1 : precision, std::chars_format::general);
}

std::string formatShortest(double v) {
  char buf[64];
  const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, p) : std::string();
}

std::string vformatC(const char* fmt, va_list args) {
  // uselocale() changes only this thread's locale, and it is put back before returning.
  const locale_t c = cLocale();
  const locale_t previous = c != locale_t(0) ? uselocale(c) : locale_t(0);
  va_list copy;
  va_copy(copy, args);
  char small[512];
  const int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  std::string text;
  if (n >= 0 && size_t(n) < sizeof small) {
    text.assign(small, size_t(n));
  } else if (n >= 0) {
    text.assign(size_t(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(size_t(n));
  }
  if (previous != locale_t(0)) uselocale(previous);
  return text;
}

std::string formatC(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformatC(fmt, args);
  va_end(args);
  return text;
}

}  // namespace vexel
