#include "engine/jni/embedded_jvm.h"

#include <jni.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"

namespace vexel::jni {

namespace {
std::mutex g_mutex;
JavaVM* g_vm = nullptr;
bool g_failed = false;  // a failed create cannot be retried in the same process
std::atomic<JvmOutputHook> g_hook{nullptr};
// While the VM is being created its messages are also kept, to explain a failure.
std::atomic<bool> g_creating{false};
std::mutex g_startupMutex;
std::string g_startupOutput;

// The VM's "vfprintf" option: all of its console output passes through here.
jint JNICALL vmPrintf(FILE* stream, const char* format, va_list args) {
  char buffer[2048];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n > 0 && g_creating.load()) {
    std::lock_guard<std::mutex> lock(g_startupMutex);
    if (g_startupOutput.size() < 4096) g_startupOutput += buffer;
  }
  if (JvmOutputHook hook = g_hook.load()) {
    if (n > 0) hook(std::string(buffer, size_t(n) < sizeof buffer ? size_t(n) : sizeof buffer - 1));
  } else if (n > 0) {
    std::fputs(buffer, stream ? stream : stderr);
  }
  return n;
}
}  // namespace

void setEmbeddedJvmOutputHook(JvmOutputHook hook) { g_hook.store(hook); }

bool startEmbeddedJvm(const std::string& classpath, std::string* error, const std::vector<std::string>& options) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_vm) return true;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    warn("java: %s", why.c_str());
    return false;
  };
  if (g_failed) return fail("the Java VM could not be created earlier in this process");

  // Another component may already have created a VM in this process (one per process).
  JavaVM* existing = nullptr;
  jsize count = 0;
  if (JNI_GetCreatedJavaVMs(&existing, 1, &count) == JNI_OK && count > 0) {
    g_vm = existing;
    JniHelper::setJavaVM(existing);
    return true;
  }

  std::vector<std::string> strings;
  strings.push_back("-Djava.class.path=" + classpath);
  // The JVM installs its own SIGSEGV etc. handlers; reduce-signal-usage keeps SIGQUIT/SIGINT
  // to the hosting program.
  strings.push_back("-Xrs");
  for (const std::string& o : options) strings.push_back(o);
  // The output hook goes first so that it also sees what the VM says about the other options.
  std::vector<JavaVMOption> vmOptions(strings.size() + 1);
  char vfprintfName[] = "vfprintf";
  vmOptions[0].optionString = vfprintfName;
  vmOptions[0].extraInfo = reinterpret_cast<void*>(&vmPrintf);
  for (size_t i = 0; i < strings.size(); ++i) {
    vmOptions[i + 1].optionString = const_cast<char*>(strings[i].c_str());
    vmOptions[i + 1].extraInfo = nullptr;
  }
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = jint(vmOptions.size());
  args.options = vmOptions.data();
  args.ignoreUnrecognized = JNI_FALSE;

  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_startupMutex);
    g_startupOutput.clear();
  }
  g_creating = true;
  const jint rc = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
  g_creating = false;
  if (rc != JNI_OK || !vm) {
    g_failed = true;
    std::string why = "JNI_CreateJavaVM failed (" + std::to_string(rc) + ")";
    std::lock_guard<std::mutex> lock(g_startupMutex);
    std::string said = g_startupOutput;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    for (char& c : said)
      if (c == '\n') c = ' ';
    if (!said.empty()) why += ": " + said;
    return fail(why);
  }
  g_vm = vm;
  // Hands the VM over and captures the system class loader of this (now Java) thread.
  JniHelper::setJavaVM(vm);
  return true;
}

bool embeddedJvmRunning() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_vm != nullptr;
}

std::string defaultHostClasspath() { return VELMORA_HOST_JAR; }

}  // namespace vexel::jni
