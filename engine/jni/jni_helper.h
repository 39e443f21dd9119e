#pragma once
// The bridge to Java: find Java classes and methods by class path, name and signature, convert
// strings, make calls, and keep the JNI state clean (every local reference released, no Java
// exception ever left pending).
//
// With no Java VM (a desktop run without --java-host, most tests) every lookup fails quietly:
// the call API returns false and traces `-> missing`, nothing is logged, nothing crashes.
//
// The call API does lookup + call + cleanup + trace in one step, one line per Java request:
//
//   JniHelper::callStaticVoid("org/example/app/Host", "setLanguage",
//                             "(Ljava/lang/String;)V", std::string("13"));
//   JniHelper::callStaticObject("org/example/app/Host", "openPage",
//                               "()Lorg/example/app/Host;");   // result released at once
//   if (JniLocalRef page = JniHelper::callStaticObject(cls, "current", "()Lorg/example/app/Host;"))
//     JniHelper::callVoid(page.get(), cls, "show", "()V");
//
// Each call made through it writes one trace event
//   java CLASS.METHOD SIG ARGS -> ok|missing
// ARGS are the argument values separated by "," (strings quoted with Trace::quote, booleans
// true/false, numbers in decimal) or "-" for none. `missing` means the class or method was not
// found (or there is no VM, or the arguments do not fit the signature) and nothing was called;
// `ok` means the Java method was called. An exception thrown by the Java method is cleared and
// logged with warn(); the call still counts as made (`ok`) and the function returns true.
//
// Threads: any thread may call. getEnv() attaches a thread that the VM does not know yet and
// detaches it again when the thread ends. Classes are loaded through the class loader captured
// by setJavaVM() (or set with setClassLoader()), so lookups from natively created threads find
// the application's classes, not only the system ones.
//
// The lower-level getStaticMethodInfo()/getMethodInfo() keep the usual contract: on success the
// caller owns info.classID (a local reference) and releases it with releaseMethodInfo(); they
// do not trace.

#include <jni.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace vexel {

struct JniMethodInfo {
  JNIEnv* env = nullptr;
  jclass classID = nullptr;
  jmethodID methodID = nullptr;
};

// One argument of a call made through the call API. Built implicitly from the C++ value.
class JniArg {
 public:
  enum class Kind { Boolean, Int, Long, Float, Double, String };
  JniArg(bool v) : kind_(Kind::Boolean) { i_ = v ? 1 : 0; }
  JniArg(int v) : kind_(Kind::Int) { i_ = v; }
  JniArg(long v) : kind_(Kind::Long) { i_ = v; }  // jlong
  JniArg(long long v) : kind_(Kind::Long) { i_ = v; }
  JniArg(float v) : kind_(Kind::Float) { d_ = v; }
  JniArg(double v) : kind_(Kind::Double) { d_ = v; }
  JniArg(const char* v) : kind_(Kind::String), s_(v ? v : "") {}
  JniArg(std::string v) : kind_(Kind::String), s_(std::move(v)) {}
  JniArg(std::string_view v) : kind_(Kind::String), s_(v) {}

  Kind kind() const { return kind_; }
  int64_t integer() const { return i_; }
  double real() const { return d_; }
  const std::string& text() const { return s_; }
  // The value as it appears in the trace.
  std::string traceText() const;

 private:
  Kind kind_;
  int64_t i_ = 0;
  double d_ = 0;
  std::string s_;
};

// Owns one JNI local reference of the thread that created it; deletes it when destroyed.
// Use it on the thread that made the call, before that thread returns to Java.
class JniLocalRef {
 public:
  JniLocalRef() = default;
  JniLocalRef(JNIEnv* env, jobject obj) : env_(env), obj_(obj) {}
  JniLocalRef(JniLocalRef&& other) noexcept : env_(other.env_), obj_(other.obj_) { other.obj_ = nullptr; }
  JniLocalRef& operator=(JniLocalRef&& other) noexcept;
  JniLocalRef(const JniLocalRef&) = delete;
  JniLocalRef& operator=(const JniLocalRef&) = delete;
  ~JniLocalRef() { reset(); }

  jobject get() const { return obj_; }
  explicit operator bool() const { return obj_ != nullptr; }
  void reset();

 private:
  JNIEnv* env_ = nullptr;
  jobject obj_ = nullptr;
};

class JniHelper {
 public:
  // Hands the VM to the bridge (JNI_OnLoad, the embedded JVM). When the calling thread is a
  // Java thread, its context class loader is captured for later lookups. nullptr forgets the VM
  // (and the captured loader).
  static void setJavaVM(JavaVM* vm);
  static JavaVM* getJavaVM();
  // The calling thread's environment, attaching the thread when needed; nullptr with no VM.
  static JNIEnv* getEnv();
  // Replaces the class loader used for lookups (a global reference to `loader` is kept).
  static void setClassLoader(JNIEnv* env, jobject loader);

  // Finds class + static / instance method. False (and nothing to release) when there is no VM
  // or the class or method does not exist; any exception raised by the lookup is cleared.
  static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                  const char* signature);
  static bool getMethodInfo(JniMethodInfo& info, const char* className, const char* methodName, const char* signature);
  // Deletes info.classID and clears the struct.
  static void releaseMethodInfo(JniMethodInfo& info);
  // A local reference to the class, or nullptr (exception cleared). `className` uses slashes.
  static jclass findClass(JNIEnv* env, const char* className);

  // UTF-8 <-> Java strings. Invalid UTF-8 becomes U+FFFD; characters outside the BMP travel
  // as surrogate pairs and come back as 4-byte UTF-8. The caller owns the returned local ref.
  static jstring newStringUTF(JNIEnv* env, const std::string& text);
  static std::string jstring2string(jstring str);
  static std::string jstring2string(JNIEnv* env, jstring str);

  // Clears a pending Java exception and logs it (warn) with `context`. True if there was one.
  static bool checkException(JNIEnv* env, const char* context);

  // --- the call API: lookup + call + cleanup + trace ---
  // True when the method was found and called.
  static bool callStaticVoid(const char* className, const char* methodName, const char* signature,
                             std::initializer_list<JniArg> args = {});
  // Static method returning an object; the result (empty when missing, null or thrown) is
  // released when the returned holder goes out of scope, so ignoring it releases it at once.
  static JniLocalRef callStaticObject(const char* className, const char* methodName, const char* signature,
                                      std::initializer_list<JniArg> args = {});
  // Static methods returning a boolean / int; `fallback` when missing or thrown.
  static bool callStaticBoolean(const char* className, const char* methodName, const char* signature, bool fallback,
                                std::initializer_list<JniArg> args = {});
  static int callStaticInt(const char* className, const char* methodName, const char* signature, int fallback,
                           std::initializer_list<JniArg> args = {});
  // Instance method returning void, looked up on `className`, called on `object`. A null object
  // counts as missing.
  static bool callVoid(jobject object, const char* className, const char* methodName, const char* signature,
                       std::initializer_list<JniArg> args = {});

  // Variadic spellings: JniHelper::callStaticVoid(cls, m, sig, "54", 3).
  template <typename A, typename... Rest>
  static bool callStaticVoid(const char* c, const char* m, const char* s, A&& a, Rest&&... rest) {
    return callStaticVoid(c, m, s, {JniArg(std::forward<A>(a)), JniArg(std::forward<Rest>(rest))...});
  }
  template <typename A, typename... Rest>
  static JniLocalRef callStaticObject(const char* c, const char* m, const char* s, A&& a, Rest&&... rest) {
    return callStaticObject(c, m, s, {JniArg(std::forward<A>(a)), JniArg(std::forward<Rest>(rest))...});
  }
  template <typename A, typename... Rest>
  static bool callVoid(jobject o, const char* c, const char* m, const char* s, A&& a, Rest&&... rest) {
    return callVoid(o, c, m, s, {JniArg(std::forward<A>(a)), JniArg(std::forward<Rest>(rest))...});
  }

  // Counters for tests and stats: calls made (`ok`) and calls dropped (`missing`).
  static uint64_t callsMade();
  static uint64_t callsMissing();
};

}  // namespace vexel
