#pragma once
// Counts the JNI local references a thread holds, by what the JNI functions themselves hand
// out and take back: while a LocalRefProbe is alive, the thread's JNIEnv calls through a copy
// of its function table in which every function that returns a new local reference counts it
// (when it returns one), DeleteLocalRef uncounts it, and PushLocalFrame / PopLocalFrame keep a
// count per frame (a popped frame's references are all gone; a result passed out of it is one
// more in the frame below). Every other call passes straight through to the VM's own table, so
// -Xcheck:jni still checks them.
//
// Only calls made from the program the probe is compiled into count (the code under test):
// native methods of the JDK's own libraries run on the same thread and JNIEnv while a call is
// in Java, and the VM frees what they make when they return.
//
// It depends on no VM's diagnostics: -Xcheck:jni's local-reference warning comes and goes
// between JDK updates, the count does not. One probe per thread at a time; the probe must be
// destroyed on the thread that made it, before the thread detaches.
//
//   LocalRefProbe probe(env);
//   doTheWork();
//   EXPECT_EQ(probe.live(), 0);

#include <dlfcn.h>
#include <jni.h>

#include <cstdarg>
#include <vector>

// In a replacement JNI function: counts `ref` when the function's caller is this program.
#define VELMORA_PROBE_MADE(ref) counted((ref), __builtin_return_address(0))

namespace jnitest {

class LocalRefProbe {
 public:
  explicit LocalRefProbe(JNIEnv* env) : env_(env), original_(env->functions), table_(*env->functions) {
    active() = this;
    install();
    env_->functions = &table_;
  }
  ~LocalRefProbe() {
    env_->functions = original_;
    active() = nullptr;
  }
  LocalRefProbe(const LocalRefProbe&) = delete;
  LocalRefProbe& operator=(const LocalRefProbe&) = delete;

  // Local references made and not deleted since the probe started, in every frame still open.
  long live() const {
    long n = 0;
    for (long f : frames_) n += f;
    return n;
  }
  // Frames pushed and not popped.
  std::size_t openFrames() const { return frames_.size() - 1; }

 private:
  static LocalRefProbe*& active() {
    static thread_local LocalRefProbe* probe = nullptr;
    return probe;
  }
  static const JNINativeInterface_* vm() { return active()->original_; }
  // Whether the code at `address` (a caller's return address) belongs to this program.
  static bool ours(const void* address) {
    static const void* const base = [] {
      Dl_info info{};
      return dladdr(reinterpret_cast<const void*>(&LocalRefProbe::wNewObject), &info) ? info.dli_fbase : nullptr;
    }();
    Dl_info info{};
    return base && dladdr(address, &info) && info.dli_fbase == base;
  }
  template <class T>
  static T counted(T ref, const void* caller) {
    if (ref && ours(caller)) ++active()->frames_.back();
    return ref;
  }

  // Replacements of every function JNI documents as returning a new local
  // reference; they run on the caller's return address, so each is a plain function.
  static jclass JNICALL wDefineClass(JNIEnv* e, const char* n, jobject l, const jbyte* b, jsize s) {
    return VELMORA_PROBE_MADE(vm()->DefineClass(e, n, l, b, s));
  }
  static jclass JNICALL wFindClass(JNIEnv* e, const char* n) { return VELMORA_PROBE_MADE(vm()->FindClass(e, n)); }
  static jclass JNICALL wGetSuperclass(JNIEnv* e, jclass c) { return VELMORA_PROBE_MADE(vm()->GetSuperclass(e, c)); }
  static jobject JNICALL wToReflectedMethod(JNIEnv* e, jclass c, jmethodID m, jboolean s) {
    return VELMORA_PROBE_MADE(vm()->ToReflectedMethod(e, c, m, s));
  }
  static jobject JNICALL wToReflectedField(JNIEnv* e, jclass c, jfieldID f, jboolean s) {
    return VELMORA_PROBE_MADE(vm()->ToReflectedField(e, c, f, s));
  }
  static jthrowable JNICALL wExceptionOccurred(JNIEnv* e) { return VELMORA_PROBE_MADE(vm()->ExceptionOccurred(e)); }
  static jobject JNICALL wNewLocalRef(JNIEnv* e, jobject o) { return VELMORA_PROBE_MADE(vm()->NewLocalRef(e, o)); }
  static jobject JNICALL wAllocObject(JNIEnv* e, jclass c) { return VELMORA_PROBE_MADE(vm()->AllocObject(e, c)); }
  static jobject JNICALL wNewObjectV(JNIEnv* e, jclass c, jmethodID m, va_list a) {
    return VELMORA_PROBE_MADE(vm()->NewObjectV(e, c, m, a));
  }
  static jobject JNICALL wNewObjectA(JNIEnv* e, jclass c, jmethodID m, const jvalue* a) {
    return VELMORA_PROBE_MADE(vm()->NewObjectA(e, c, m, a));
  }
  static jclass JNICALL wGetObjectClass(JNIEnv* e, jobject o) { return VELMORA_PROBE_MADE(vm()->GetObjectClass(e, o)); }
  static jobject JNICALL wCallObjectMethodV(JNIEnv* e, jobject o, jmethodID m, va_list a) {
    return VELMORA_PROBE_MADE(vm()->CallObjectMethodV(e, o, m, a));
  }
  static jobject JNICALL wCallObjectMethodA(JNIEnv* e, jobject o, jmethodID m, const jvalue* a) {
    return VELMORA_PROBE_MADE(vm()->CallObjectMethodA(e, o, m, a));
  }
  static jobject JNICALL wCallNonvirtualObjectMethodV(JNIEnv* e, jobject o, jclass c, jmethodID m, va_list a) {
    return VELMORA_PROBE_MADE(vm()->CallNonvirtualObjectMethodV(e, o, c, m, a));
  }
  static jobject JNICALL wCallNonvirtualObjectMethodA(JNIEnv* e, jobject o, jclass c, jmethodID m, const jvalue* a) {
    return VELMORA_PROBE_MADE(vm()->CallNonvirtualObjectMethodA(e, o, c, m, a));
  }
  static jobject JNICALL wGetObjectField(JNIEnv* e, jobject o, jfieldID f) {
    return VELMORA_PROBE_MADE(vm()->GetObjectField(e, o, f));
  }
  static jobject JNICALL wCallStaticObjectMethodV(JNIEnv* e, jclass c, jmethodID m, va_list a) {
    return VELMORA_PROBE_MADE(vm()->CallStaticObjectMethodV(e, c, m, a));
  }
  static jobject JNICALL wCallStaticObjectMethodA(JNIEnv* e, jclass c, jmethodID m, const jvalue* a) {
    return VELMORA_PROBE_MADE(vm()->CallStaticObjectMethodA(e, c, m, a));
  }
  static jobject JNICALL wGetStaticObjectField(JNIEnv* e, jclass c, jfieldID f) {
    return VELMORA_PROBE_MADE(vm()->GetStaticObjectField(e, c, f));
  }
  static jstring JNICALL wNewString(JNIEnv* e, const jchar* u, jsize n) {
    return VELMORA_PROBE_MADE(vm()->NewString(e, u, n));
  }
  static jstring JNICALL wNewStringUTF(JNIEnv* e, const char* u) {
    return VELMORA_PROBE_MADE(vm()->NewStringUTF(e, u));
  }
  static jobjectArray JNICALL wNewObjectArray(JNIEnv* e, jsize n, jclass c, jobject i) {
    return VELMORA_PROBE_MADE(vm()->NewObjectArray(e, n, c, i));
  }
  static jobject JNICALL wGetObjectArrayElement(JNIEnv* e, jobjectArray a, jsize i) {
    return VELMORA_PROBE_MADE(vm()->GetObjectArrayElement(e, a, i));
  }
  static jbooleanArray JNICALL wNewBooleanArray(JNIEnv* e, jsize n) {
    return VELMORA_PROBE_MADE(vm()->NewBooleanArray(e, n));
  }
  static jbyteArray JNICALL wNewByteArray(JNIEnv* e, jsize n) { return VELMORA_PROBE_MADE(vm()->NewByteArray(e, n)); }
  static jcharArray JNICALL wNewCharArray(JNIEnv* e, jsize n) { return VELMORA_PROBE_MADE(vm()->NewCharArray(e, n)); }
  static jshortArray JNICALL wNewShortArray(JNIEnv* e, jsize n) {
    return VELMORA_PROBE_MADE(vm()->NewShortArray(e, n));
  }
  static jintArray JNICALL wNewIntArray(JNIEnv* e, jsize n) { return VELMORA_PROBE_MADE(vm()->NewIntArray(e, n)); }
  static jlongArray JNICALL wNewLongArray(JNIEnv* e, jsize n) { return VELMORA_PROBE_MADE(vm()->NewLongArray(e, n)); }
  static jfloatArray JNICALL wNewFloatArray(JNIEnv* e, jsize n) {
    return VELMORA_PROBE_MADE(vm()->NewFloatArray(e, n));
  }
  static jdoubleArray JNICALL wNewDoubleArray(JNIEnv* e, jsize n) {
    return VELMORA_PROBE_MADE(vm()->NewDoubleArray(e, n));
  }
  static jobject JNICALL wNewDirectByteBuffer(JNIEnv* e, void* p, jlong n) {
    return VELMORA_PROBE_MADE(vm()->NewDirectByteBuffer(e, p, n));
  }
#if defined(JNI_VERSION_9)
  static jobject JNICALL wGetModule(JNIEnv* e, jclass c) { return VELMORA_PROBE_MADE(vm()->GetModule(e, c)); }
#endif
  static void JNICALL wDeleteLocalRef(JNIEnv* e, jobject o) {
    if (o && ours(__builtin_return_address(0))) --active()->frames_.back();
    vm()->DeleteLocalRef(e, o);
  }
  static jint JNICALL wPushLocalFrame(JNIEnv* e, jint capacity) {
    const jint rc = vm()->PushLocalFrame(e, capacity);
    if (rc == 0 && ours(__builtin_return_address(0))) active()->frames_.push_back(0);
    return rc;
  }
  static jobject JNICALL wPopLocalFrame(JNIEnv* e, jobject result) {
    jobject out = vm()->PopLocalFrame(e, result);
    if (!ours(__builtin_return_address(0))) return out;
    auto& frames = active()->frames_;
    // A frame pushed before the probe started is popped with nothing counted in it.
    if (frames.size() > 1) frames.pop_back();
    if (out) ++frames.back();
    return out;
  }
  static jobject JNICALL wNewObject(JNIEnv* e, jclass c, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = vm()->NewObjectV(e, c, m, a);
    va_end(a);
    return VELMORA_PROBE_MADE(r);
  }
  static jobject JNICALL wCallObjectMethod(JNIEnv* e, jobject o, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = vm()->CallObjectMethodV(e, o, m, a);
    va_end(a);
    return VELMORA_PROBE_MADE(r);
  }
  static jobject JNICALL wCallNonvirtualObjectMethod(JNIEnv* e, jobject o, jclass c, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = vm()->CallNonvirtualObjectMethodV(e, o, c, m, a);
    va_end(a);
    return VELMORA_PROBE_MADE(r);
  }
  static jobject JNICALL wCallStaticObjectMethod(JNIEnv* e, jclass c, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = vm()->CallStaticObjectMethodV(e, c, m, a);
    va_end(a);
    return VELMORA_PROBE_MADE(r);
  }

  void install() {
    JNINativeInterface_& t = table_;
    t.DefineClass = &wDefineClass;
    t.FindClass = &wFindClass;
    t.GetSuperclass = &wGetSuperclass;
    t.ToReflectedMethod = &wToReflectedMethod;
    t.ToReflectedField = &wToReflectedField;
    t.ExceptionOccurred = &wExceptionOccurred;
    t.NewLocalRef = &wNewLocalRef;
    t.AllocObject = &wAllocObject;
    t.NewObjectV = &wNewObjectV;
    t.NewObjectA = &wNewObjectA;
    t.GetObjectClass = &wGetObjectClass;
    t.CallObjectMethodV = &wCallObjectMethodV;
    t.CallObjectMethodA = &wCallObjectMethodA;
    t.CallNonvirtualObjectMethodV = &wCallNonvirtualObjectMethodV;
    t.CallNonvirtualObjectMethodA = &wCallNonvirtualObjectMethodA;
    t.GetObjectField = &wGetObjectField;
    t.CallStaticObjectMethodV = &wCallStaticObjectMethodV;
    t.CallStaticObjectMethodA = &wCallStaticObjectMethodA;
    t.GetStaticObjectField = &wGetStaticObjectField;
    t.NewString = &wNewString;
    t.NewStringUTF = &wNewStringUTF;
    t.NewObjectArray = &wNewObjectArray;
    t.GetObjectArrayElement = &wGetObjectArrayElement;
    t.NewBooleanArray = &wNewBooleanArray;
    t.NewByteArray = &wNewByteArray;
    t.NewCharArray = &wNewCharArray;
    t.NewShortArray = &wNewShortArray;
    t.NewIntArray = &wNewIntArray;
    t.NewLongArray = &wNewLongArray;
    t.NewFloatArray = &wNewFloatArray;
    t.NewDoubleArray = &wNewDoubleArray;
    t.NewDirectByteBuffer = &wNewDirectByteBuffer;
    t.DeleteLocalRef = &wDeleteLocalRef;
    t.PushLocalFrame = &wPushLocalFrame;
    t.PopLocalFrame = &wPopLocalFrame;
    t.NewObject = &wNewObject;
    t.CallObjectMethod = &wCallObjectMethod;
    t.CallNonvirtualObjectMethod = &wCallNonvirtualObjectMethod;
    t.CallStaticObjectMethod = &wCallStaticObjectMethod;
#if defined(JNI_VERSION_9)
    t.GetModule = &wGetModule;
#endif
  }

#undef VELMORA_PROBE_MADE

  JNIEnv* env_;
  const JNINativeInterface_* original_;
  JNINativeInterface_ table_;
  std::vector<long> frames_{0};  // references counted per open frame, outermost first
};

}  // namespace jnitest
