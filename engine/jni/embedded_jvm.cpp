#include "engine/jni/embedded_jvm.h"

#include <dirent.h>
#include <dlfcn.h>
#include <jni.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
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

using CreateJavaVMFn = jint(JNICALL*)(JavaVM**, void**, void*);
using GetCreatedJavaVMsFn = jint(JNICALL*)(JavaVM**, jsize, jsize*);

struct JvmEntryPoints {
  CreateJavaVMFn create = nullptr;
  GetCreatedJavaVMsFn created = nullptr;
};

bool isFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Folders inside `dir`, sorted by name (readdir's order is the file system's).
std::vector<std::string> subfolders(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) out.push_back(dir + "/" + name);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> splitPath(const char* list) {
  std::vector<std::string> out;
  std::string item;
  for (const char* p = list;; ++p) {
    if (*p == ':' || *p == '\0') {
      if (!item.empty()) out.push_back(item);
      item.clear();
      if (*p == '\0') break;
    } else {
      item += *p;
    }
  }
  return out;
}

void addHome(std::vector<std::string>& out, const std::string& home) {
  if (home.empty()) return;
  const std::string lib = home + "/lib/server/libjvm.so";
  if (std::find(out.begin(), out.end(), lib) == out.end()) out.push_back(lib);
}

// The entry points, from a libjvm already in the process (a program started by the java
// launcher, or one linked with libjvm) or from the first candidate that loads. The library
// stays loaded for the life of the process: a VM cannot be unloaded.
bool loadJvm(JvmEntryPoints& out, std::string* why) {
  static std::mutex mutex;
  static JvmEntryPoints loaded;
  std::lock_guard<std::mutex> lock(mutex);
  if (loaded.create) {
    out = loaded;
    return true;
  }
  auto take = [&](void* handle) {
    auto create = reinterpret_cast<CreateJavaVMFn>(::dlsym(handle, "JNI_CreateJavaVM"));
    auto created = reinterpret_cast<GetCreatedJavaVMsFn>(::dlsym(handle, "JNI_GetCreatedJavaVMs"));
    if (!create || !created) return false;
    loaded.create = create;
    loaded.created = created;
    out = loaded;
    return true;
  };
  if (take(RTLD_DEFAULT)) return true;
  const std::vector<std::string> candidates = libjvmCandidates();
  std::string failures;
  for (const std::string& path : candidates) {
    if (!isFile(path)) continue;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
      const char* e = ::dlerror();
      failures += "; " + path + ": " + (e ? e : "cannot be loaded");
      continue;
    }
    if (take(handle)) return true;
    failures += "; " + path + ": no JNI_CreateJavaVM in it";
  }
  std::string looked;
  for (const std::string& c : candidates) looked += (looked.empty() ? "" : ", ") + c;
  if (why)
    *why = "no Java VM found (libjvm.so; looked in " + (looked.empty() ? std::string("nothing") : looked) + ")" +
           failures + ". Install a JDK or set JAVA_HOME to one";
  return false;
}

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

std::vector<std::string> libjvmCandidates() {
  std::vector<std::string> out;
  if (const char* home = std::getenv("JAVA_HOME")) addHome(out, home);
  if (const char* dirs = std::getenv("VELMORA_JVM_DIRS")) {
    for (const std::string& dir : splitPath(dirs)) {
      addHome(out, dir);
      for (const std::string& sub : subfolders(dir)) addHome(out, sub);
    }
    return out;
  }
#ifdef VELMORA_BUILD_LIBJVM
  {
    const std::string lib = VELMORA_BUILD_LIBJVM;
    if (!lib.empty() && std::find(out.begin(), out.end(), lib) == out.end()) out.push_back(lib);
  }
#endif
  addHome(out, "/usr/lib/jvm/default-java");
  for (const std::string& sub : subfolders("/usr/lib/jvm")) addHome(out, sub);
  return out;
}

bool startEmbeddedJvm(const std::string& classpath, std::string* error, const std::vector<std::string>& options) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_vm) return true;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    warn("java: %s", why.c_str());
    return false;
  };
  if (g_failed) return fail("the Java VM could not be created earlier in this process");

  JvmEntryPoints jvm;
  std::string notFound;
  if (!loadJvm(jvm, &notFound)) return fail(notFound);

  // Another component may already have created a VM in this process (one per process).
  JavaVM* existing = nullptr;
  jsize count = 0;
  if (jvm.created(&existing, 1, &count) == JNI_OK && count > 0) {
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
  const jint rc = jvm.create(&vm, reinterpret_cast<void**>(&env), &args);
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

}  // namespace vexel::jni
