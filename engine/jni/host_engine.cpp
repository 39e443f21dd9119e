// Native methods a Java host calls to set the engine up and to own its drawing surface, for a
// library that carries the engine inside it (a game's shared library): no program can reach that engine
// except through exported natives.
//
// org.vexel.lib.VexelRenderer (drawing thread, like the other renderer natives):
//   static native void nativeSurfaceCreated(int width, int height)
//       a GL context is current and its surface is width x height pixels. The first time, the
//       engine adopts that context (the framebuffer bound now is the screen) and attaches a
//       GLES2 renderer to the director; later calls mean the host made a new context, and the
//       renderer restores every GL object into it. A later call on the context adopted before
//       (a host that repeats the call, or destroys and creates without a new context) restores
//       nothing: the GL objects are all still there, and making them again would leak the old
//       ones. Does nothing when a program attached its own renderer before (it drives the
//       drawing itself).
//   static native void nativeSurfaceDestroyed()
//       the host is about to destroy the surface while its context is still current: render
//       textures keep their pictures in memory so that they survive. Call it before the loss
//       when the host can (desktop hosts; an Android host from a queued event before its view
//       pauses); without it render textures come back empty after a loss.
//
// org.vexel.lib.VexelEngine (before the start hook, on the drawing thread):
//   static native void     nativeSetAssetRoot(String folder)     the asset kit: a folder or a zip archive
//   static native void     nativeSetWritablePath(String folder)  the store, photos
//   static native void     nativeSetLanguage(String code)        two-letter device language
//   static native void     nativeSeedRandom(long seed)           the random source's seed
//   static native void     nativeSetFixedStep(double seconds)    > 0: every frame advances the
//                          game clock by exactly that much (repeatable runs); otherwise the
//                          real clock
//   static native boolean  nativeOpenTrace(String path, boolean verbose)  the trace file
//   static native boolean  nativeCloseTrace()                 false: a trace write failed
//   static native void     nativeTraceEvent(String kind, String details)  one trace line at
//                          the current game time (the host's own events)
//   static native long[]   nativeStats()   {live nodes, live textures, texture bytes, playing
//                          sound effects, web requests in flight}
// A null or empty string is refused with a log line and changes nothing.

#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <jni.h>

#include <memory>
#include <string>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/director/application.h"
#include "engine/director/clock.h"
#include "engine/director/director.h"
#include "engine/jni/jni_helper.h"
#include "engine/render/gles2_renderer.h"
#include "engine/scene/node.h"
#include "engine/texture/texture.h"
#if __has_include("engine/audio/audio_engine.h")
#include "engine/audio/audio_engine.h"
#define VEXEL_JNI_HAVE_AUDIO 1
#endif
#if __has_include("engine/network/http_client.h")
#include "engine/network/http_client.h"
#define VEXEL_JNI_HAVE_NETWORK 1
#endif

namespace {

// The adopted context and its renderer live as long as the process (the host may hand a new
// surface at any time); never destroyed, so nothing runs GL at exit.
vexel::GLContext* g_context = nullptr;
vexel::GLES2Renderer* g_renderer = nullptr;

// What tells the adopted context from a new one, since GLES2 itself cannot name its context: the
// current EGL context when the process has EGL (looked up at run time: the library does not
// link it), and a marker buffer object of an unusual size made in the adopted context. A new
// context has neither that handle nor that buffer.
constexpr GLsizeiptr kMarkerBytes = 4093;
GLuint g_marker = 0;
void* g_eglContext = nullptr;
unsigned g_sameContextCalls = 0;

void* currentEglContext() {
  using Fn = void* (*)();
  static const Fn fn = reinterpret_cast<Fn>(::dlsym(RTLD_DEFAULT, "eglGetCurrentContext"));
  return fn ? fn() : nullptr;
}

// Makes the marker in the current context, leaving the buffer binding as it was.
void markCurrentContext() {
  GLint bound = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  glGenBuffers(1, &g_marker);
  glBindBuffer(GL_ARRAY_BUFFER, g_marker);
  glBufferData(GL_ARRAY_BUFFER, kMarkerBytes, nullptr, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(bound));
  g_eglContext = currentEglContext();
}

bool adoptedContextIsCurrent() {
  if (!g_marker || glGetString(GL_VERSION) == nullptr) return false;
  if (void* egl = currentEglContext(); egl && g_eglContext && egl != g_eglContext) return false;
  if (glIsBuffer(g_marker) != GL_TRUE) return false;
  GLint bound = 0, size = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  glBindBuffer(GL_ARRAY_BUFFER, g_marker);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(bound));
  return size == GLint(kMarkerBytes);
}

// The string, or empty with a log line naming `what` when the host passed null or "".
std::string hostString(JNIEnv* env, jstring value, const char* what) {
  std::string text = (env && value) ? vexel::JniHelper::jstring2string(env, value) : std::string();
  if (text.empty()) vexel::warn("host: %s missing, ignored", what);
  return text;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelRenderer_nativeSurfaceCreated(JNIEnv*, jclass, jint width, jint height) {
  vexel::Director* director = vexel::Director::getInstance();
  if (g_context) {
    if (adoptedContextIsCurrent()) {
      // Nothing was lost. A size change on the same context is not followed either: the
      // engine keeps the size it started with, as after a real context change.
      if (g_sameContextCalls++ == 0)
        vexel::warn("host: surface created again on the GL context it already had; its GL objects are kept");
      return;
    }
    if (g_context->hostRecreatedSurface(int(width), int(height))) markCurrentContext();
    return;
  }
  if (director->getRenderer()) return;
  std::string error;
  std::unique_ptr<vexel::GLContext> context = vexel::GLContext::adoptCurrent(int(width), int(height), &error);
  if (!context) {
    vexel::warn("host: surface not adopted (%s); nothing will be drawn", error.c_str());
    return;
  }
  g_context = context.release();
  g_renderer = new vexel::GLES2Renderer(g_context);
  director->setRenderer(g_renderer);
  markCurrentContext();
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelRenderer_nativeSurfaceDestroyed(JNIEnv*, jclass) {
  if (g_context) g_context->hostWillLoseSurface();
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelEngine_nativeSetAssetRoot(JNIEnv* env, jclass, jstring folder) {
  const std::string path = hostString(env, folder, "asset folder");
  if (!path.empty()) vexel::FileUtils::instance().setAssetRoot(path);
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelEngine_nativeSetWritablePath(JNIEnv* env, jclass, jstring folder) {
  const std::string path = hostString(env, folder, "writable folder");
  if (!path.empty()) vexel::FileUtils::instance().setWritablePath(path);
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelEngine_nativeSetLanguage(JNIEnv* env, jclass, jstring code) {
  const std::string text = hostString(env, code, "language code");
  if (!text.empty()) vexel::Application::setCurrentLanguageCode(text);
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelEngine_nativeSeedRandom(JNIEnv*, jclass, jlong seed) {
  vexel::seedRandom(uint64_t(seed));
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelEngine_nativeSetFixedStep(JNIEnv*, jclass, jdouble seconds) {
  if (seconds > 0 && seconds < 1e6)
    vexel::Director::getInstance()->setClock(std::make_unique<vexel::FixedClock>(double(seconds)));
  else
    vexel::Director::getInstance()->setClock(std::make_unique<vexel::RealClock>());
}

JNIEXPORT jboolean JNICALL Java_org_vexel_lib_VexelEngine_nativeOpenTrace(JNIEnv* env, jclass, jstring path,
                                                                          jboolean verbose) {
  const std::string file = hostString(env, path, "trace file");
  if (file.empty()) return JNI_FALSE;
  vexel::Trace::instance().setVerbose(verbose == JNI_TRUE);
  return vexel::Trace::instance().open(file) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_org_vexel_lib_VexelEngine_nativeCloseTrace(JNIEnv*, jclass) {
  std::string why;
  if (vexel::Trace::instance().close(&why)) return JNI_TRUE;
  vexel::warn("writing the trace failed: %s", why.c_str());
  return JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelEngine_nativeTraceEvent(JNIEnv* env, jclass, jstring kind,
                                                                       jstring details) {
  const std::string k = hostString(env, kind, "trace event kind");
  if (k.empty()) return;
  const std::string d = details ? vexel::JniHelper::jstring2string(env, details) : std::string();
  vexel::Trace::instance().event(k, d);
}

JNIEXPORT jlongArray JNICALL Java_org_vexel_lib_VexelEngine_nativeStats(JNIEnv* env, jclass) {
  jlong values[5] = {jlong(vexel::Node::liveNodes()), jlong(vexel::Texture2D::liveCount()),
                     jlong(vexel::Texture2D::liveBytes()), 0, 0};
#ifdef VEXEL_JNI_HAVE_AUDIO
  values[3] = jlong(vexel::AudioEngine::getInstance()->getPlayingEffectCount());
#endif
#ifdef VEXEL_JNI_HAVE_NETWORK
  values[4] = jlong(vexel::HttpClient::requestsInFlight());
#endif
  jlongArray out = env->NewLongArray(5);
  if (!out) return nullptr;  // OutOfMemoryError pending for the caller
  env->SetLongArrayRegion(out, 0, 5, values);
  return out;
}

}  // extern "C"
