#include "engine/base/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vexel {

namespace {

// 48 bits for a temporary name: from the system's random source, else (it cannot fail on a
// working Linux) from the process id and a counter. Either way O_EXCL makes the create safe;
// randomness only keeps others from guessing the name in advance.
uint64_t nameBits() {
  uint64_t v = 0;
  if (::getrandom(&v, sizeof v, GRND_NONBLOCK) == ssize_t(sizeof v)) return v & 0xffffffffffffull;
  static std::atomic<uint64_t> counter{0};
  return ((uint64_t(::getpid()) << 24) ^ counter.fetch_add(1)) & 0xffffffffffffull;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool writeFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error) {
  auto fail = [&](const char* step, int err) {
    if (error) *error = std::string(step) + ": " + std::strerror(err);
    return false;
  };
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp-%012llx", static_cast<unsigned long long>(nameBits()));
    tmp = path + suffix;
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return fail("create temporary file", errno);
  }
  if (fd < 0) return fail("create temporary file", EEXIST);

  auto abandon = [&](const char* step) {
    const int saved = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return fail(step, saved);
  };
  const char* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("write temporary file");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return abandon("fsync temporary file");
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon("close temporary file");
  if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon("rename");
  // Make the rename itself durable.
  const int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace vexel
