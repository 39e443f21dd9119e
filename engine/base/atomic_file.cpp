#include "engine/base/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vexel {

namespace {

// What is buffered before it goes to the file.
constexpr std::size_t kBufferBytes = 64 * 1024;

// 48 bits for a temporary name: from the system's random source, else (it cannot fail on a
// working Linux) from a counter. Either way O_EXCL makes the create safe; randomness only keeps
// others from guessing the name in advance.
uint64_t nameBits() {
  uint64_t v = 0;
  if (::getrandom(&v, sizeof v, GRND_NONBLOCK) == ssize_t(sizeof v)) return v & 0xffffffffffffull;
  static std::atomic<uint64_t> counter{0};
  return (counter.fetch_add(1) * 0x9e3779b97f4aull) & 0xffffffffffffull;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string describe(const char* step, int err) { return std::string(step) + ": " + std::strerror(err); }

// The process id in a temporary's name "BASE.tmp-PID-XXXXXXXXXXXX", or 0 when `name` is not
// one of the temporaries of BASE.
pid_t temporaryOwner(const std::string& name, const std::string& base) {
  const std::string prefix = base + ".tmp-";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  std::size_t i = prefix.size();
  uint64_t pid = 0;
  const std::size_t digits = i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digits < 10) pid = pid * 10 + (name[i++] - '0');
  if (i == digits || name[digits] == '0' || i >= name.size() || name[i] != '-') return 0;
  ++i;
  if (name.size() - i != 12) return 0;
  for (; i < name.size(); ++i)
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return 0;
  if (pid > uint64_t(INT32_MAX)) return 0;
  return pid_t(pid);
}

bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Creates the temporary file for `path`; -1 with `error` set on failure.
int createTemporary(const std::string& path, std::string& tmp, std::string& error) {
  removeStaleTemporaries(path);
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%012llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(nameBits()));
    tmp = path + suffix;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      error = describe("create temporary file", errno);
      return -1;
    }
  }
  error = describe("create temporary file", EEXIST);
  return -1;
}

bool writeAll(int fd, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void syncFolder(const std::string& path) {
  const int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// fsync (when durable), close and rename a finished temporary file; on failure the temporary
// file is removed. `fd` is closed either way.
bool publish(int fd, const std::string& tmp, const std::string& path, const AtomicWriteOptions& options,
             std::string& error) {
  auto abandon = [&](const char* step, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    error = describe(step, err);
    return false;
  };
  if (options.durable && ::fsync(fd) != 0) return abandon("fsync temporary file", errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon("close temporary file", errno);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon("rename", errno);
  if (options.durable) syncFolder(path);  // makes the rename itself durable
  return true;
}

}  // namespace

int removeStaleTemporaries(const std::string& target) {
  const std::string folder = folderOf(target), base = baseOf(target);
  if (base.empty()) return 0;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  const pid_t self = ::getpid();
  int removed = 0;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    const pid_t owner = temporaryOwner(name, base);
    // This process's own temporaries may belong to a write in progress on another thread.
    if (owner <= 0 || owner == self || !processGone(owner)) continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A name for one of this process's open descriptors: /dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N. Whatever the descriptor is (a file the shell redirected it to, a pipe), the
// caller means that descriptor, so the path is written into, never replaced: renaming over
// /dev/stdout would replace the system's link.
bool isDescriptorName(const std::string& path) {
  if (startsWith(path, "/dev/fd/") || startsWith(path, "/proc/self/fd/") || startsWith(path, "/proc/thread-self/fd/"))
    return true;
  char link[64];
  const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
  if (n <= 0) return false;
  link[n] = '\0';
  return startsWith(path, "/dev/") && startsWith(link, "/proc/");
}

bool isStreamMode(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode); }

}  // namespace

bool isStreamTarget(const std::string& path) {
  if (path == "-" || isDescriptorName(path)) return true;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && isStreamMode(st.st_mode);
}

bool writeFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error,
                         const AtomicWriteOptions& options) {
  std::string tmp, why;
  const int fd = createTemporary(path, tmp, why);
  if (fd < 0) {
    if (error) *error = why;
    return false;
  }
  if (!writeAll(fd, static_cast<const char*>(data), size)) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    if (error) *error = describe("write temporary file", err);
    return false;
  }
  if (!publish(fd, tmp, path, options, why)) {
    if (error) *error = why;
    return false;
  }
  return true;
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::fail(const char* step, int err) {
  if (!failed_) error_ = describe(step, err);
  failed_ = true;
  return false;
}

const char* OutputFile::writeStep() const { return stream_ || published_ ? "write" : "write temporary file"; }

void OutputFile::closeFd() {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
  fd_ = -1;
  ownsFd_ = false;
}

bool OutputFile::open(const std::string& path, const AtomicWriteOptions& options, std::string* error) {
  discard();
  path_ = path;
  options_ = options;
  published_ = false;
  failed_ = false;
  error_.clear();
  buffer_.clear();
  buffer_.reserve(kBufferBytes);
  if (path == "-") {
    std::fflush(stdout);  // what was printed through stdio comes first
    fd_ = STDOUT_FILENO;
    stream_ = true;
    return true;
  }
  if (isStreamTarget(path)) {
    // No O_CREAT: it exists. What was opened is checked again, in case it was swapped for a
    // file; a descriptor name may stand for a file, which starts empty as a plain create would.
    const bool descriptor = isDescriptorName(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      if (error) *error = describe("open", errno);
      return false;
    }
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && (isStreamMode(st.st_mode) || (descriptor && S_ISREG(st.st_mode)));
    if (ok && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
      if (error) *error = describe("truncate", errno);
      ::close(fd);
      return false;
    }
    if (ok) {
      fd_ = fd;
      ownsFd_ = true;
      stream_ = true;
      return true;
    }
    ::close(fd);
    if (descriptor) {
      if (error) *error = describe("open", EINVAL);
      return false;
    }
  }
  stream_ = false;
  std::string why;
  fd_ = createTemporary(path, tmp_, why);
  if (fd_ < 0) {
    if (error) *error = why;
    return false;
  }
  ownsFd_ = true;
  return true;
}

bool OutputFile::write(const void* data, std::size_t size) {
  if (fd_ < 0 || failed_) return false;
  const char* bytes = static_cast<const char*>(data);
  if (buffer_.size() + size > kBufferBytes) {
    if (!flush()) return false;
    if (size >= kBufferBytes) return writeAll(fd_, bytes, size) || fail(writeStep(), errno);
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool OutputFile::writeAt(uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0 || failed_ || stream_) return false;
  if (!flush()) return false;
  const char* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, bytes + done, size - done, off_t(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(writeStep(), errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::flush() {
  if (fd_ < 0 || failed_) return false;
  if (buffer_.empty()) return true;
  const bool ok = writeAll(fd_, buffer_.data(), buffer_.size());
  const int err = errno;
  buffer_.clear();
  if (!ok) return fail(writeStep(), err);
  if (options_.live && !stream_ && !published_) {
    // The same rename a commit does, with the file kept open: later bytes land at the target.
    if (options_.durable && ::fsync(fd_) != 0) return fail("fsync temporary file", errno);
    if (::rename(tmp_.c_str(), path_.c_str()) != 0) return fail("rename", errno);
    if (options_.durable) syncFolder(path_);
    tmp_.clear();
    published_ = true;
  }
  return true;
}

bool OutputFile::commit(std::string* error) {
  if (fd_ < 0) {
    if (error) *error = failed_ ? error_ : "not open";
    return false;
  }
  flush();
  if (stream_ || published_) {
    if (published_ && options_.durable && !failed_ && ::fsync(fd_) != 0) fail("fsync", errno);
    if (ownsFd_ && ::close(fd_) != 0) fail("close", errno);
    fd_ = -1;
    ownsFd_ = false;
  } else if (failed_) {
    discard();
  } else {
    std::string why;
    const int fd = fd_;
    fd_ = -1;
    ownsFd_ = false;
    if (!publish(fd, tmp_, path_, options_, why)) {
      error_ = why;
      failed_ = true;
    }
    tmp_.clear();
  }
  if (failed_ && error) *error = error_;
  return !failed_;
}

void OutputFile::discard() {
  buffer_.clear();
  closeFd();
  if (!tmp_.empty()) ::unlink(tmp_.c_str());
  tmp_.clear();
}

}  // namespace vexel
