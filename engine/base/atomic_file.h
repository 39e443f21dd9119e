#pragma once
// Replacing a file so that readers and crashes see either the old content or the new one,
// never a mix, and so that nothing planted in the folder can redirect the write.
//
// The bytes go to a new temporary file next to the target, created exclusively (O_CREAT |
// O_EXCL | O_NOFOLLOW) under a fresh random name "NAME.tmp-XXXXXXXXXXXX", so a symlink or file
// already lying at any name is never opened or truncated; the file is written, fsync'ed and
// renamed over the target, and the folder is fsync'ed so the rename itself survives a crash.
// The rename replaces a symlink at the target itself rather than writing through it. On any
// failure the temporary file is removed and the target is left as it was. The new file gets
// mode 0644 less the process's umask, as a plain create would.
//
//   std::string why;
//   if (!vexel::writeFileAtomically(path, bytes.data(), bytes.size(), &why))
//     vexel::warn("could not save %s: %s", path.c_str(), why.c_str());

#include <cstddef>
#include <string>

namespace vexel {

// False with `error` (the failed step and the system's reason) when the file was not replaced.
bool writeFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error = nullptr);

inline bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error = nullptr) {
  return writeFileAtomically(path, text.data(), text.size(), error);
}

}  // namespace vexel
