#pragma once
// Replacing a file so that readers and crashes see either the old content or the new one,
// never a mix, and so that nothing planted in the folder can redirect the write.
//
// The bytes go to a new temporary file next to the target, created exclusively (O_CREAT |
// O_EXCL | O_NOFOLLOW) under a fresh name "NAME.tmp-PID-XXXXXXXXXXXX" (the writer's process id,
// then 48 random bits), so a symlink or file already lying at any name is never opened or
// truncated; the file is written and renamed over the target. A durable write (the default)
// also fsyncs the file before the rename and the folder after it, so the new content survives
// a crash; outputs of a run that are not saved state (pictures, traces) can skip both. The
// rename replaces a symlink at the target itself rather than writing through it. On any
// failure the temporary file is removed and the target is left as it was. The new file gets
// mode 0644 less the process's umask, as a plain create would.
//
// Leftovers: a writer that is killed between the create and the rename leaves its temporary
// file. Each write of NAME first removes the temporaries of NAME that this code made (the exact
// name pattern above, a regular file) whose process no longer exists. A temporary of a live
// process (another writer of the same target, or this process's own) is never touched: its
// process id is checked with kill(pid, 0). A reused process id only delays the removal until
// that process ends. Process ids are those of this pid namespace: writers in other namespaces
// sharing the folder must not write the same target.
//
//   std::string why;
//   if (!vexel::writeFileAtomically(path, bytes.data(), bytes.size(), &why))
//     vexel::warn("could not save %s: %s", path.c_str(), why.c_str());
//
// OutputFile does the same for a file written in pieces over a run (a trace, a recording): the
// target appears, complete, only at commit(). It also streams into outputs that cannot be
// replaced: "-" (standard output), an existing character device or FIFO (a terminal,
// /dev/null, a pipe), and names of this process's descriptors (/dev/stdout, /dev/fd/N), where
// each write goes straight through.
//
// A live OutputFile (AtomicWriteOptions::live) is for a file someone may read while it grows
// and that must survive a crash of its writer (the trace of an interactive session): the
// temporary is renamed over the target at the first flush() that has bytes to write, and from
// then on the same file is written in place, so every flushed byte is at the target. Until
// that first flush the target stays as it was (a run that stops at once changes nothing);
// after it, a failed write or a discard leaves what was written so far.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vexel {

struct AtomicWriteOptions {
  bool durable = true;  // fsync the file before the rename and the folder after it
  bool live = false;    // OutputFile only: put in place at the first flush, then written in place
};

// False with `error` (the failed step and the system's reason) when the file was not replaced.
bool writeFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error = nullptr,
                         const AtomicWriteOptions& options = {});

inline bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error = nullptr,
                                const AtomicWriteOptions& options = {}) {
  return writeFileAtomically(path, text.data(), text.size(), error, options);
}

// Removes the temporaries of `target` left by writers that no longer run (see above). Returns
// how many were removed. Every write calls it; exposed for tests and tools.
int removeStaleTemporaries(const std::string& target);

// Whether `path` would be streamed into rather than replaced: "-", an existing character
// device or FIFO (after following links), or a descriptor name (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N).
bool isStreamTarget(const std::string& path);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an uncommitted replacement is discarded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts the output. False with `error` when the temporary file (or the stream) cannot be
  // opened.
  bool open(const std::string& path, const AtomicWriteOptions& options = {}, std::string* error = nullptr);
  bool isOpen() const { return fd_ >= 0; }
  bool streaming() const { return stream_; }
  // A live file that is at its target already (see above).
  bool published() const { return published_; }

  // Buffered. False once any write has failed; later writes are dropped and commit() fails.
  bool write(const void* data, std::size_t size);
  bool write(const std::string& text) { return write(text.data(), text.size()); }
  // Replaces bytes already written (a header whose sizes are known at the end). Replacements
  // only: false when streaming.
  bool writeAt(uint64_t offset, const void* data, std::size_t size);
  // Hands what is buffered to the system (a stream's reader sees it now; a live file is put in
  // place at the first flush that writes bytes).
  bool flush();
  // Finishes: the replacement renamed over the target, or the stream flushed and closed. False
  // with `error` when anything failed since open(); a replacement then leaves the target as it
  // was and no temporary file behind.
  bool commit(std::string* error = nullptr);
  // Drops a replacement (the target stays as it was); closes a stream.
  void discard();

  bool failed() const { return failed_; }
  // The first failure ("write temporary file: No space left on device").
  const std::string& error() const { return error_; }

 private:
  bool fail(const char* step, int err);
  const char* writeStep() const;
  void closeFd();

  int fd_ = -1;
  bool ownsFd_ = false;
  bool stream_ = false;
  bool published_ = false;
  bool failed_ = false;
  AtomicWriteOptions options_;
  std::string path_, tmp_, error_;
  std::vector<char> buffer_;
};

}  // namespace vexel
