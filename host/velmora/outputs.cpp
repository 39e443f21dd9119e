/*
 * Examines output paths with stat and access and turns the first obstacle into a one-line message.
 * checkOutputFile only looks, while prepareOutputFolder may create one folder; both rely on
 * writableFolder for the final verdict. TemporaryFolder owns at most one folder, and an empty path
 * means it has none. The checks describe the moment of the call, so a later write can still fail.
 */
#include "host/velmora/outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/base/atomic_file.h"

namespace velmora {

namespace {

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // A lone "/" survives, since stripping it would leave an empty path.
  return path;
}

// "shots" gives ".", "/shots" gives "/" and "out/shots" gives "out".
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISREG(mode)) return "a file";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

bool writableFolder(const std::string& folder, const std::string& what, std::string& error) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    error = what + " " + folder + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = what + " " + folder + " is not a folder (" + kindOf(st.st_mode) + ")";
    return false;
  }
  // Creating a file in a folder needs search permission as well as write permission.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write in " + what + " " + folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool checkOutputFile(const std::string& path, std::string& error) {
  if (path == "-") return true;
  struct stat st {};
  // stat follows links, so a link is judged by what it points to.
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return true;         // streamed into
    if (vexel::isStreamTarget(path) && S_ISREG(st.st_mode)) return true;  // /dev/stdout to a file
    if (!S_ISREG(st.st_mode)) {
      error = path + " is " + kindOf(st.st_mode) + ", not a file";
      return false;
    }
  } else if (errno != ENOENT) {  // a dangling link is replaced like a missing file
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (!path.empty() && path.back() == '/') {
    error = path + " names a folder, not a file";
    return false;
  }
  // Needed for an existing file too, because the finished output is renamed into this folder.
  if (!writableFolder(parentOf(path), "folder", error)) {
    error = "cannot create " + path + ": " + error;
    return false;
  }
  return true;
}

bool prepareOutputFolder(const std::string& given, std::string& error) {
  const std::string path = withoutTrailingSlashes(given);
  struct stat st {};
  // Anything that exists, or fails for a reason other than being missing, goes to writableFolder,
  // which words the message. errno is read only when stat failed.
  if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) return writableFolder(path, "folder", error);
  const std::string parent = parentOf(path);
  if (::stat(parent.c_str(), &st) != 0) {
    error = "cannot create folder " + path + ": its parent " + parent + " does not exist";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "cannot create folder " + path + ": its parent " + parent + " is not a folder";
    return false;
  }
  // EEXIST is no failure: another process may have made the folder since the stat, and the last
  // check decides whether it is usable.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot create folder " + path + ": " + std::strerror(errno);
    return false;
  }
  return writableFolder(path, "folder", error);
}

bool TemporaryFolder::create(const char* tmpDir, const std::string& prefix, std::string& error) {
  // Lets go of an earlier folder first, which would otherwise lose its owner.
  remove();
  struct stat st {};
  std::string base = "/tmp";
  if (tmpDir && tmpDir[0] == '/' && ::stat(tmpDir, &st) == 0 && S_ISDIR(st.st_mode))
    base = withoutTrailingSlashes(tmpDir);
  std::string name = base + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the six X in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    error = "cannot create a temporary folder in " + base + ": " + std::strerror(errno);
    return false;
  }
  path_ = buffer.data();
  return true;
}

void TemporaryFolder::remove() {
  if (path_.empty()) return;
  std::error_code ec;
  // remove_all does not follow symlinks inside the folder: only what is in it goes.
  std::filesystem::remove_all(path_, ec);
  if (ec)
    std::fprintf(stderr, "velmora: could not remove the temporary writable folder %s: %s\n", path_.c_str(),
                 ec.message().c_str());
  // Cleared even after a failure, so the destructor does not try and warn again.
  path_.clear();
}

}  // namespace velmora
