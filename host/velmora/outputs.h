#pragma once
// The runner's outputs (--trace, --audio-out, --shots, --writable) follow one rule, checked
// before anything starts, as --assets is:
//
// - An output file ("--trace F", "--audio-out F") is written under a temporary name in F's
//   folder and renamed over F when it is complete (engine/base/atomic_file.h), as pictures are:
//   a symlink at F is replaced, not written through. In a window session the trace file is
//   live instead: renamed into place at the first frame that writes to it and flushed every
//   frame after (Trace::open), so it is readable while the window is up and kept if the
//   runner dies. F's folder must exist and be writable,
//   and F must not be a folder. An existing terminal, /dev/null-like device or pipe (F itself
//   or what a link at F points to) is streamed into instead, as "-" (stdout) is, and so is a
//   name of one of the runner's descriptors (/dev/stdout, /dev/fd/N), whatever it stands for.
// - An output folder ("--shots D", "--writable D") must be a writable folder; a missing D is
//   created, but only D itself: its parent must exist, so a typo does not grow a tree of
//   folders somewhere else.
//
// Failures once the run has started (a full disk) are exit status 1 with a message.
//
// A run driven by a script or random events gets a fresh temporary writable folder unless it
// names one (see usesTemporaryWritable in options.h): TemporaryFolder makes it.

#include <string>

namespace velmora {

// False with a one-line `error` when `path` cannot be an output file (see above).
bool checkOutputFile(const std::string& path, std::string& error);

// False with a one-line `error` when `path` is not, and cannot be made, a writable folder.
// Creates the folder (one level) when it is missing.
bool prepareOutputFolder(const std::string& path, std::string& error);

// A new, empty folder only this user can enter (mkdtemp: a fresh name, mode 0700), under
// $TMPDIR when that is an absolute path to a folder, else /tmp. Removed with everything in it
// when the object goes (a run killed by a signal leaves it behind in the temporary folder).
class TemporaryFolder {
 public:
  TemporaryFolder() = default;
  ~TemporaryFolder() { remove(); }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // False with a one-line `error` when no folder could be made. `tmpDir` is $TMPDIR's value
  // (may be null); `prefix` starts the folder's name.
  bool create(const char* tmpDir, const std::string& prefix, std::string& error);
  const std::string& path() const { return path_; }
  // Removes the folder now (nothing when there is none); a failure is a warning line.
  void remove();

 private:
  std::string path_;
};

}  // namespace velmora
