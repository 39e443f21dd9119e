#pragma once
// A memory stream standing in for stderr (or any FILE*) in a test: what was written, as text.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vexel::test {

struct CapturedStream {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&data, &size);
  CapturedStream() = default;
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;
  ~CapturedStream() {
    if (file) std::fclose(file);
    std::free(data);
  }
  std::string text() {
    std::fflush(file);
    return std::string(data, size);
  }
};

}  // namespace vexel::test
