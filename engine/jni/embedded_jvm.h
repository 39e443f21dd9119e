#pragma once
// A Java VM inside a desktop process (the runner's --java-host, the bridge's tests), so that
// the game's Java calls reach real Java methods: the host classes jar goes on the class path,
// the VM is handed to JniHelper and its system class loader is used for lookups.
//
// Link target: vexel_jni_embedded. It does not link libjvm.so: the VM is loaded with dlopen
// when it is first started, so a program that never starts one runs on a machine without a
// JDK. Where libjvm.so is looked for, first match wins (libjvmCandidates()):
//   - a libjvm already in the process (started by the java launcher, or linked with it);
//   - $JAVA_HOME/lib/server/libjvm.so;
//   - with $VELMORA_JVM_DIRS set (folders separated by ':'), each folder and each folder in
//     it taken as a JDK, and nothing else;
//   - otherwise the JDK the build used, /usr/lib/jvm/default-java, then every JDK in
//     /usr/lib/jvm in name order.
// When none loads, startEmbeddedJvm() fails with a message naming the places it looked.
//
// Only one VM can ever exist in a process (the JVM cannot be created again after it was
// destroyed), so the VM is created once and lives until the process exits; later calls return
// true when a VM is already running. The calling thread becomes a Java thread.

#include <string>
#include <vector>

namespace vexel::jni {

// Starts the VM with `classpath` (entries separated by ':'). `options` are extra VM options,
// e.g. "-Xcheck:jni". On failure returns false and sets *error (when given).
bool startEmbeddedJvm(const std::string& classpath, std::string* error, const std::vector<std::string>& options = {});

// Receives every line of the VM's own output (its warnings, -Xcheck:jni reports) instead of
// stdout/stderr. Set before startEmbeddedJvm(); the hook may be called from any thread.
using JvmOutputHook = void (*)(const std::string& text);
void setEmbeddedJvmOutputHook(JvmOutputHook hook);

// The libjvm.so paths startEmbeddedJvm() tries, in order (files that do not exist included).
std::vector<std::string> libjvmCandidates();

// True once startEmbeddedJvm() has succeeded in this process.
bool embeddedJvmRunning();

}  // namespace vexel::jni
