/*
 * Calls Java methods by class name, method name and JNI signature from C++ threads, whether or not
 * the VM already knows the thread. A wrapper such as callStaticInt goes through call(), which
 * checks the arguments against the signature, looks the method up, converts the arguments, invokes
 * it, clears an exception and records the outcome in counters and the trace. Class lookups share
 * one global class loader guarded by a mutex, while the VM pointer is atomic. setJavaVM() has to
 * run before the rest: without a VM getEnv() gives null and each call ends as missing.
 */
#include "engine/jni/jni_helper.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/number_text.h"
#include "engine/jni/utf.h"

namespace vexel {

namespace jni::detail {
// Defined in host_natives.cpp. Referencing it from here keeps the exported host natives in any
// shared library that uses the bridge: a static library member holding only exported symbols
// would otherwise be left out by the linker.
void keepHostNatives();
}  // namespace jni::detail

namespace {

std::atomic<JavaVM*> g_vm{nullptr};
// Outcome counters fed by finish(). A Java method that ran and threw still counts as made; missing
// covers signature mismatches, null targets and failed lookups.
std::atomic<uint64_t> g_made{0};
std::atomic<uint64_t> g_missing{0};

// The class loader used for lookups (global reference) and ClassLoader.loadClass.
std::mutex g_loaderMutex;
jobject g_loader = nullptr;
// Non-null whenever g_loader is, because setClassLoader() stores the loader only together with its
// method; findClass() relies on that pairing.
jmethodID g_loadClass = nullptr;

// Lookup failures are logged once per class/method/signature so a host lacking a class does not
// flood the log with the same line every frame.
std::mutex g_reportedMutex;
// Entries stay for the life of the process. They silence only the log line: the lookup itself is
// tried again on every call.
std::set<std::string> g_reported;

// Holds the VM pointer on threads that getEnv() attached and nothing on others, so Java's own
// threads are not detached by detachOnExit().
pthread_key_t g_detachKey;
pthread_once_t g_detachOnce = PTHREAD_ONCE_INIT;

// Runs at thread exit with the stored VM pointer, since a native thread must detach before it
// ends.
void detachOnExit(void* vm) {
  if (vm) static_cast<JavaVM*>(vm)->DetachCurrentThread();
}
void makeDetachKey() { pthread_key_create(&g_detachKey, detachOnExit); }

// Clears the pending exception and returns its description ("" when none was pending).
std::string takeException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return std::string();
  jthrowable ex = env->ExceptionOccurred();
  // Cleared before describing it, because FindClass and the method calls below may not run while
  // an exception is pending. The local reference in ex keeps the throwable alive.
  env->ExceptionClear();
  std::string text = "(unknown exception)";
  if (ex) {
    jclass objectClass = env->FindClass("java/lang/Object");
    if (objectClass) {
      jmethodID toString = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
      if (toString) {
        auto s = static_cast<jstring>(env->CallObjectMethod(ex, toString));
        if (!env->ExceptionCheck() && s) text = JniHelper::jstring2string(env, s);
        // toString() is Java code and may throw in its turn; that second exception is dropped and
        // the placeholder text stays.
        env->ExceptionClear();
        if (s) env->DeleteLocalRef(s);
      }
      env->DeleteLocalRef(objectClass);
    }
    // Covers a failed FindClass or GetMethodID above, which leave an exception of their own, so
    // the function ends with none pending.
    env->ExceptionClear();
    env->DeleteLocalRef(ex);
  }
  return text;
}

void reportLookupFailureOnce(const std::string& what, const std::string& exception) {
  {
    std::lock_guard<std::mutex> lock(g_reportedMutex);
    // insert() reports false for a text already in the set. The lock ends with this block, so
    // logging happens outside it.
    if (!g_reported.insert(what).second) return;
  }
  warn("java: %s not found%s%s", what.c_str(), exception.empty() ? "" : ": ", exception.c_str());
}

// ClassLoader.loadClass wants dots where JNI uses slashes: "java/lang/String" becomes
// "java.lang.String".
std::string dotted(const char* className) {
  std::string s(className);
  for (char& c : s)
    if (c == '/') c = '.';
  return s;
}

// A local reference to the current loader (nullptr when none), so a concurrent
// setClassLoader() cannot delete it under us.
jobject currentLoader(JNIEnv* env, jmethodID* loadClass) {
  std::lock_guard<std::mutex> lock(g_loaderMutex);
  if (!g_loader) return nullptr;
  *loadClass = g_loadClass;
  return env->NewLocalRef(g_loader);
}

// Resolves class and method into info. On success info owns a local reference to the class, which
// the caller gives back with releaseMethodInfo() on the same thread; on failure info is left empty
// and nothing needs releasing.
bool lookup(JniMethodInfo& info, bool isStatic, const char* className, const char* methodName, const char* signature) {
  info = JniMethodInfo{};
  if (!className || !methodName || !signature) return false;
  JNIEnv* env = JniHelper::getEnv();
  if (!env) return false;
  // No JNI function may run with an exception pending; one left by raw JNI code elsewhere is
  // reported and cleared here rather than crashing the lookup.
  JniHelper::checkException(env, "code before a Java lookup");
  jclass cls = JniHelper::findClass(env, className);
  if (!cls) return false;
  jmethodID id =
      isStatic ? env->GetStaticMethodID(cls, methodName, signature) : env->GetMethodID(cls, methodName, signature);
  // A method that is not found leaves a Java exception pending, so it is taken here before any
  // further JNI call and its text goes into the log line.
  const std::string exception = takeException(env);
  if (!id) {
    reportLookupFailureOnce(std::string(isStatic ? "static " : "") + className + "." + methodName + " " + signature,
                            exception);
    env->DeleteLocalRef(cls);
    return false;
  }
  info.env = env;
  info.classID = cls;
  info.methodID = id;
  return true;
}

// ---- signature checking: arguments that do not fit the signature are never passed ----

enum class Ret { Void, Object, Boolean, Int };

// Says whether an argument may be passed for one parameter type. An int also fits a long, and
// float and double stand in for each other; call() then writes the jvalue field the signature asks
// for. A long is refused for an int parameter, where it could lose bits. Array types reach the
// default and are refused.
bool argFits(const JniArg& a, std::string_view type) {
  using K = JniArg::Kind;
  switch (type[0]) {
    case 'Z':
      return a.kind() == K::Boolean;
    case 'B':
    case 'C':
    case 'S':
    case 'I':
      return a.kind() == K::Int;
    case 'J':
      return a.kind() == K::Long || a.kind() == K::Int;
    case 'F':
    case 'D':
      return a.kind() == K::Float || a.kind() == K::Double;
    case 'L':
      return a.kind() == K::String &&
             (type == "Ljava/lang/String;" || type == "Ljava/lang/Object;" || type == "Ljava/lang/CharSequence;");
    default:
      return false;
  }
}

// Splits "(...)R" into parameter types; false when malformed.
bool parseSignature(std::string_view sig, std::vector<std::string_view>& params, std::string_view& ret) {
  // Worked example: "(ILjava/lang/String;)V" gives "I" from index 1, then "Ljava/lang/String;"
  // from index 2 to 19; the loop stops at ')' on index 20 and ret becomes "V". The pieces are
  // views into sig, so its characters must outlive them.
  if (sig.empty() || sig[0] != '(') return false;
  size_t i = 1;
  while (i < sig.size() && sig[i] != ')') {
    const size_t start = i;
    while (i < sig.size() && sig[i] == '[') ++i;
    // Brackets with no element type after them are malformed. Otherwise start still points at the
    // first '[', so "[I" comes out as one parameter.
    if (i >= sig.size()) return false;
    if (sig[i] == 'L') {
      const size_t end = sig.find(';', i);
      if (end == std::string_view::npos) return false;
      i = end + 1;
    } else if (std::string_view("ZBCSIJFD").find(sig[i]) != std::string_view::npos) {
      ++i;
    } else {
      return false;
    }
    params.push_back(sig.substr(start, i - start));
  }
  if (i >= sig.size()) return false;
  ret = sig.substr(i + 1);
  return !ret.empty();
}

// Needs a non-empty ret, since the object case reads its first character; parseSignature() has
// already refused an empty one.
bool returnFits(Ret r, std::string_view ret) {
  switch (r) {
    case Ret::Void:
      return ret == "V";
    case Ret::Object:
      return ret[0] == 'L' || ret[0] == '[';
    case Ret::Boolean:
      return ret == "Z";
    case Ret::Int:
      return ret == "I";
  }
  return false;
}

// What a Java call hands back to the wrappers. The object is a local reference whose ownership
// passes to the receiver, and it is valid only with this env on this thread.
struct CallOut {
  JNIEnv* env = nullptr;
  bool threw = false;
  jobject object = nullptr;
  jboolean z = JNI_FALSE;
  jint i = 0;
};

// Builds the text used in log and trace, with arguments joined by commas without spaces, or "-"
// when there are none. Null names become "?" because this runs before call() has checked them.
std::string describe(const char* cls, const char* method, const char* sig, std::initializer_list<JniArg> args) {
  std::string s = std::string(cls ? cls : "?") + "." + (method ? method : "?") + " " + (sig ? sig : "?") + " ";
  if (args.size() == 0) {
    s += "-";
  } else {
    bool first = true;
    for (const JniArg& a : args) {
      if (!first) s += ",";
      first = false;
      s += a.traceText();
    }
  }
  return s;
}

// Each path out of call() ends here, so a call is counted once and leaves one trace event; the
// return value passes made straight through.
bool finish(const std::string& description, bool made) {
  (made ? g_made : g_missing).fetch_add(1, std::memory_order_relaxed);
  Trace::instance().event("java", description + (made ? " -> ok" : " -> missing"));
  return made;
}

// Lookup, argument conversion, call, exception check and release of every local reference.
bool call(Ret ret, jobject target, bool isStatic, const char* cls, const char* method, const char* sig,
          std::initializer_list<JniArg> args, CallOut* out) {
  const std::string description = describe(cls, method, sig, args);
  std::vector<std::string_view> params;
  std::string_view retType;
  // The order matters: the null checks guard the parser, and returnFits() may look at retType only
  // after parsing succeeded.
  bool fits = cls && method && sig && parseSignature(sig, params, retType) && params.size() == args.size() &&
              returnFits(ret, retType);
  if (fits) {
    size_t k = 0;
    // The size comparison above keeps k inside params. After the first mismatch argFits() is
    // skipped, though k then no longer advances.
    for (const JniArg& a : args) fits = fits && argFits(a, params[k++]);
  }
  if (!fits) {
    warn("java: arguments or result do not fit the signature: %s", description.c_str());
    return finish(description, false);
  }
  // A null target is counted as missing without a log line, and no lookup is made for it.
  if (!isStatic && !target) return finish(description, false);

  JniMethodInfo info;
  if (!lookup(info, isStatic, cls, method, sig)) return finish(description, false);
  JNIEnv* env = info.env;

  std::vector<jvalue> values(args.size());
  // The strings created for arguments, kept so they can be released after the call. A native
  // thread has no Java frame whose return would free them, so they would otherwise pile up until
  // it detaches.
  std::vector<jobject> locals;
  size_t k = 0;
  for (const JniArg& a : args) {
    jvalue& v = values[k++];
    switch (a.kind()) {
      case JniArg::Kind::Boolean:
        v.z = a.integer() ? JNI_TRUE : JNI_FALSE;
        break;
      case JniArg::Kind::Int:
        // jvalue is a union and the VM reads the member that the signature names, so the member is
        // chosen by parameter type, not by argument kind. k has already moved on, hence k - 1.
        // Narrow types keep the low bits: 300 for a "B" parameter arrives as 44.
        if (params[k - 1] == "B")
          v.b = jbyte(a.integer());
        else if (params[k - 1] == "C")
          v.c = jchar(a.integer());
        else if (params[k - 1] == "S")
          v.s = jshort(a.integer());
        else if (params[k - 1] == "J")
          v.j = jlong(a.integer());
        else
          v.i = jint(a.integer());
        break;
      case JniArg::Kind::Long:
        v.j = jlong(a.integer());
        break;
      case JniArg::Kind::Float:
      case JniArg::Kind::Double:
        // A float and a double have different sizes and layouts, so writing the wrong member would
        // give Java a meaningless number.
        if (params[k - 1] == "F")
          v.f = jfloat(a.real());
        else
          v.d = jdouble(a.real());
        break;
      case JniArg::Kind::String: {
        jstring s = JniHelper::newStringUTF(env, a.text());
        v.l = s;
        if (s) locals.push_back(s);
        break;
      }
    }
  }

  const jvalue* argv = values.empty() ? nullptr : values.data();
  jobject result = nullptr;
  switch (ret) {
    case Ret::Void:
      if (isStatic)
        env->CallStaticVoidMethodA(info.classID, info.methodID, argv);
      else
        env->CallVoidMethodA(target, info.methodID, argv);
      break;
    case Ret::Object:
      result = isStatic ? env->CallStaticObjectMethodA(info.classID, info.methodID, argv)
                        : env->CallObjectMethodA(target, info.methodID, argv);
      break;
    case Ret::Boolean:
      // Boolean and int results are written straight through out, so callers asking for them must
      // pass one; only the void wrappers pass null.
      out->z = isStatic ? env->CallStaticBooleanMethodA(info.classID, info.methodID, argv)
                        : env->CallBooleanMethodA(target, info.methodID, argv);
      break;
    case Ret::Int:
      out->i = isStatic ? env->CallStaticIntMethodA(info.classID, info.methodID, argv)
                        : env->CallIntMethodA(target, info.methodID, argv);
      break;
  }
  // Must come before the cleanup and before returning, so that no exception stays pending for the
  // next JNI call on this thread.
  const std::string exception = takeException(env);
  if (!exception.empty()) {
    warn("java: %s.%s %s threw %s", cls, method, sig, exception.c_str());
    if (out) out->threw = true;
    if (result) env->DeleteLocalRef(result);
    result = nullptr;
  }
  for (jobject l : locals) env->DeleteLocalRef(l);
  // This empties info, which is why env was copied out of it earlier and is used below.
  JniHelper::releaseMethodInfo(info);
  if (out) {
    out->env = env;
    out->object = result;
  } else if (result) {
    env->DeleteLocalRef(result);
  }
  // True even when the method threw: the call was made. Wrappers that return a value look at threw
  // or at the null object instead.
  return finish(description, true);
}

}  // namespace

// ---- JniArg / JniLocalRef ----

std::string JniArg::traceText() const {
  switch (kind_) {
    case Kind::Boolean:
      return i_ ? "true" : "false";
    case Kind::Int:
    case Kind::Long:
      return std::to_string(i_);
    case Kind::Float:
    case Kind::Double:
      return formatGeneral(d_);
    case Kind::String:
      return Trace::quote(s_);
  }
  return "?";
}

JniLocalRef& JniLocalRef::operator=(JniLocalRef&& other) noexcept {
  // Without this test, assigning an object to itself would delete the reference it is meant to
  // keep.
  if (this != &other) {
    reset();
    env_ = other.env_;
    obj_ = other.obj_;
    // Leaves a single owner, so the reference is deleted once.
    other.obj_ = nullptr;
  }
  return *this;
}

// May be called repeatedly, since the pointer is cleared after the first release. It must run on
// the thread that env_ belongs to, as local references are tied to their thread.
void JniLocalRef::reset() {
  if (obj_ && env_) env_->DeleteLocalRef(obj_);
  obj_ = nullptr;
}

// ---- VM and environment ----

void JniHelper::setJavaVM(JavaVM* vm) {
  jni::detail::keepHostNatives();
  JavaVM* old = g_vm.exchange(vm);
  if (old && old != vm) {
    // The loader belongs to the old VM: release it there if this thread can, else drop it.
    JNIEnv* oldEnv = nullptr;
    // GetEnv only asks; it does not attach this thread to the old VM.
    const bool attached = old->GetEnv(reinterpret_cast<void**>(&oldEnv), JNI_VERSION_1_6) == JNI_OK;
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    if (g_loader && attached) oldEnv->DeleteGlobalRef(g_loader);
    g_loader = nullptr;
    g_loadClass = nullptr;
  }
  if (!vm) return;

  // Capture the class loader of the calling Java thread (JNI_OnLoad runs on the thread that
  // loads the library; the embedded VM's creating thread has the system loader).
  JNIEnv* env = nullptr;
  // On a thread unknown to the VM no loader is captured, and the VM is still set. With no loader
  // stored, findClass() falls back to FindClass.
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) return;
  jobject loader = nullptr;
  if (jclass threadClass = env->FindClass("java/lang/Thread")) {
    jmethodID current = env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
    jmethodID getLoader = env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
    if (current && getLoader) {
      jobject thread = env->CallStaticObjectMethod(threadClass, current);
      if (thread && !env->ExceptionCheck()) loader = env->CallObjectMethod(thread, getLoader);
      if (thread) env->DeleteLocalRef(thread);
    }
    env->DeleteLocalRef(threadClass);
  }
  takeException(env);
  // A thread's context loader can be null, so the system class loader is the second choice.
  if (!loader) {
    if (jclass loaderClass = env->FindClass("java/lang/ClassLoader")) {
      jmethodID sys = env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
      if (sys) loader = env->CallStaticObjectMethod(loaderClass, sys);
      env->DeleteLocalRef(loaderClass);
    }
    takeException(env);
  }
  if (loader) {
    // setClassLoader() makes its own global reference, so the local one can go right after. It
    // also takes g_loaderMutex, which is why the lock above is confined to the inner block.
    setClassLoader(env, loader);
    env->DeleteLocalRef(loader);
  }
}

JavaVM* JniHelper::getJavaVM() { return g_vm.load(); }

// Returns the environment of the calling thread, attaching the thread when needed. The pointer is
// valid only on that thread and must not be handed to another.
JNIEnv* JniHelper::getEnv() {
  JavaVM* vm = g_vm.load();
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (status == JNI_OK) return env;
  if (status != JNI_EDETACHED) {
    warn("java: GetEnv failed (%d)", int(status));
    return nullptr;
  }
  // The attach arguments take a non-const char pointer, so the name is a local array and not a
  // literal.
  char name[] = "vexel-native";
  JavaVMAttachArgs attach{JNI_VERSION_1_6, name, nullptr};
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &attach) != JNI_OK || !env) {
    warn("java: could not attach thread to the VM");
    return nullptr;
  }
  // Threads we attached are detached again when they end.
  pthread_once(&g_detachOnce, makeDetachKey);
  // A non-null value is what makes detachOnExit() run for this thread. It is reached only after an
  // attach made here.
  pthread_setspecific(g_detachKey, vm);
  return env;
}

// Replaces the loader used for lookups; a null loader removes it, so that findClass() goes back to
// FindClass. The JNI work is done before the lock is taken, and only the swap happens under it.
void JniHelper::setClassLoader(JNIEnv* env, jobject loader) {
  if (!env) return;
  jobject global = loader ? env->NewGlobalRef(loader) : nullptr;
  jmethodID loadClass = nullptr;
  if (jclass loaderClass = env->FindClass("java/lang/ClassLoader")) {
    loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    env->DeleteLocalRef(loaderClass);
  }
  takeException(env);
  std::lock_guard<std::mutex> lock(g_loaderMutex);
  if (g_loader) env->DeleteGlobalRef(g_loader);
  g_loader = loadClass ? global : nullptr;
  g_loadClass = loadClass;
  // Without loadClass the loader is of no use, so the new global reference is released instead of
  // stored.
  if (!loadClass && global) env->DeleteGlobalRef(global);
}

// Returns a local reference the caller must delete, or null after logging the failure once. The
// stored loader is preferred because FindClass on a thread attached from native code sees only the
// system loader, which may not know the application's classes.
jclass JniHelper::findClass(JNIEnv* env, const char* className) {
  if (!env || !className) return nullptr;
  jmethodID loadClass = nullptr;
  jobject loader = currentLoader(env, &loadClass);
  jclass cls = nullptr;
  if (loader) {
    const std::u16string name = jni::utf8ToUtf16(dotted(className));
    jstring jname = env->NewString(reinterpret_cast<const jchar*>(name.data()), jsize(name.size()));
    if (jname) {
      // loadClass throws for an unknown class instead of returning null; takeException() below
      // collects that for both branches.
      cls = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, jname));
      env->DeleteLocalRef(jname);
    }
    env->DeleteLocalRef(loader);
  } else {
    cls = env->FindClass(className);
  }
  const std::string exception = takeException(env);
  if (!cls || !exception.empty()) {
    if (cls) env->DeleteLocalRef(cls);
    reportLookupFailureOnce(std::string("class ") + className, exception);
    return nullptr;
  }
  return cls;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
  return lookup(info, true, className, methodName, signature);
}

bool JniHelper::getMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                              const char* signature) {
  return lookup(info, false, className, methodName, signature);
}

void JniHelper::releaseMethodInfo(JniMethodInfo& info) {
  if (info.env && info.classID) info.env->DeleteLocalRef(info.classID);
  info = JniMethodInfo{};
}

// ---- strings ----

jstring JniHelper::newStringUTF(JNIEnv* env, const std::string& text) {
  if (!env) return nullptr;
  // Goes through UTF-16 because JNI's own UTF functions use a modified UTF-8, which encodes
  // characters above U+FFFF differently.
  const std::u16string u = jni::utf8ToUtf16(text);
  jstring s = env->NewString(reinterpret_cast<const jchar*>(u.data()), jsize(u.size()));
  if (!s) checkException(env, "NewString");
  return s;
}

std::string JniHelper::jstring2string(jstring str) { return jstring2string(getEnv(), str); }

std::string JniHelper::jstring2string(JNIEnv* env, jstring str) {
  if (!env || !str) return std::string();
  // The length counts UTF-16 units, not characters: one character above U+FFFF counts as two.
  const jsize n = env->GetStringLength(str);
  std::u16string u(size_t(n), u'\0');
  if (n > 0) env->GetStringRegion(str, 0, n, reinterpret_cast<jchar*>(u.data()));
  if (checkException(env, "GetStringRegion")) return std::string();
  return jni::utf16ToUtf8(u);
}

// Clears a pending exception as well as reporting it, so true means that it has been dealt with
// and the thread can go on using JNI.
bool JniHelper::checkException(JNIEnv* env, const char* context) {
  if (!env) return false;
  const std::string exception = takeException(env);
  if (exception.empty()) return false;
  warn("java: exception in %s: %s", context ? context : "?", exception.c_str());
  return true;
}

// ---- the call API ----

bool JniHelper::callStaticVoid(const char* c, const char* m, const char* s, std::initializer_list<JniArg> args) {
  // With no CallOut an exception is only logged, so true means the method was found and called,
  // not that it finished normally.
  return call(Ret::Void, nullptr, true, c, m, s, args, nullptr);
}

JniLocalRef JniHelper::callStaticObject(const char* c, const char* m, const char* s,
                                        std::initializer_list<JniArg> args) {
  CallOut out;
  // An empty reference covers a missing method, a thrown exception and a Java null alike.
  if (!call(Ret::Object, nullptr, true, c, m, s, args, &out) || !out.object) return JniLocalRef();
  return JniLocalRef(out.env, out.object);
}

bool JniHelper::callStaticBoolean(const char* c, const char* m, const char* s, bool fallback,
                                  std::initializer_list<JniArg> args) {
  CallOut out;
  // The fallback is used both when the call was not made and when it threw, since the value
  // returned alongside an exception has no meaning.
  if (!call(Ret::Boolean, nullptr, true, c, m, s, args, &out) || out.threw) return fallback;
  return out.z == JNI_TRUE;
}

int JniHelper::callStaticInt(const char* c, const char* m, const char* s, int fallback,
                             std::initializer_list<JniArg> args) {
  CallOut out;
  if (!call(Ret::Int, nullptr, true, c, m, s, args, &out) || out.threw) return fallback;
  return out.i;
}

bool JniHelper::callVoid(jobject object, const char* c, const char* m, const char* s,
                         std::initializer_list<JniArg> args) {
  // The method is looked up in class c, so object must be an instance of it. The reference stays
  // the caller's and is not released here.
  return call(Ret::Void, object, false, c, m, s, args, nullptr);
}

uint64_t JniHelper::callsMade() { return g_made.load(); }
uint64_t JniHelper::callsMissing() { return g_missing.load(); }

}  // namespace vexel
