#pragma once
// Numbers as text, the same in every process locale.
//
// Real numbers the engine and its programs read or write as text (property lists, the trace,
// log lines, the runner's scripts) go through these: a host that calls setlocale() (an
// embedded JVM does, from the environment) must not turn "0.5" into "0,5" or make "0.6"
// unreadable. Parsing and printing never look at the locale; printing gives the digits the
// C library's printf gives in the "C" locale. (Whole numbers printed with %d or
// std::to_string and read with from_chars are locale-free already; the skeleton reader's JSON
// parser reads its numbers itself.)
//
//   double v;
//   if (vexel::parseNumber("0.6", v)) ...           // true, v == 0.6
//   vexel::formatFixed(1.0 / 60, 3)                 // "0.017", as "%.3f"
//   vexel::formatShortest(1000.008333)              // "1000.008333", reads back to the same double
//   vexel::formatC("x=%f", 0.5)                     // "x=0.500000" under any locale

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexel {

// The whole of `text` must be the number: no spaces around it. An optional sign ('+' or '-'),
// then digits with an optional '.' fraction and 'e' exponent, or "inf", "infinity", "nan"
// (any case). A value outside the type's range is refused. `out` is left alone on false.
bool parseNumber(std::string_view text, double& out);
bool parseNumber(std::string_view text, float& out);
// Decimal integers: an optional sign, then digits only.
bool parseNumber(std::string_view text, int64_t& out);
bool parseNumber(std::string_view text, int& out);

// "%.<decimals>f": round to nearest on the exact binary value, as printf does.
std::string formatFixed(double v, int decimals);
// "%.<precision>g" (printf's "%g" is precision 6).
std::string formatGeneral(double v, int precision = 6);
// The shortest text that parseNumber() reads back as exactly `v`.
std::string formatShortest(double v);

// printf into a string, numbers as in the "C" locale whatever the process locale is.
std::string formatC(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformatC(const char* fmt, va_list args);

}  // namespace vexel
