#pragma once
// UTF-8 <-> UTF-16 conversion for the Java bridge. Java strings are UTF-16; the game's text is
// standard UTF-8. JNI's own *StringUTF functions speak "modified UTF-8" (no 4-byte sequences,
// U+0000 as two bytes), so characters outside the BMP would be mangled: the bridge converts
// itself and hands Java UTF-16.
//
// Malformed input (bad lead or continuation bytes, overlong forms, encoded surrogates, values
// above U+10FFFF, truncated sequences; unpaired surrogates on the UTF-16 side) becomes U+FFFD,
// one per offending byte or unit, so conversion never fails and never reads past the end.

#include <string>
#include <string_view>

namespace vexel::jni {

std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace vexel::jni
