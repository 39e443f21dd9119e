// Native methods a Java host calls to set the engine up before the start hook, for a library
// that carries the engine inside it (the game's shared library).
//
// org.vexel.lib.VexelEngine (before the start hook, on the drawing thread):
//   static native void nativeSetWritablePath(String folder)  the store, photos
// A null or empty string is refused with a log line and changes nothing.

#include <jni.h>

#include <string>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"

namespace {

// The string, or empty with a log line naming `what` when the host passed null or "".
std::string hostString(JNIEnv* env, jstring value, const char* what) {
  std::string text = (env && value) ? vexel::JniHelper::jstring2string(env, value) : std::string();
  if (text.empty()) vexel::warn("host: %s missing, ignored", what);
  return text;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelEngine_nativeSetWritablePath(JNIEnv* env, jclass, jstring folder) {
  const std::string path = hostString(env, folder, "writable folder");
  if (!path.empty()) vexel::FileUtils::instance().setWritablePath(path);
}

}  // extern "C"
