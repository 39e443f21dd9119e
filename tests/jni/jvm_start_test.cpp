// A VM that cannot be created (its own process: a failed create leaves no VM to share): the
// error says why, nothing is handed to the bridge, calls stay quiet no-ops, and a second
// attempt in the same process is refused instead of trying again. And where libjvm.so is looked
// for: nothing found is a clear error that a later attempt with another setting can mend.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/jni/embedded_jvm.h"
#include "engine/jni/jni_helper.h"

namespace {

TEST(EmbeddedJvmStart, AFailedStartExplainsItselfAndLeavesNoVm) {
  std::string error;
  EXPECT_FALSE(vexel::jni::startEmbeddedJvm(std::string(VELMORA_HOST_JAR), &error, {"-XX:+VelmoraNoSuchVmOption"}));
  EXPECT_NE(error.find("JNI_CreateJavaVM failed"), std::string::npos) << error;
  EXPECT_NE(error.find("VelmoraNoSuchVmOption"), std::string::npos) << error;
  EXPECT_FALSE(vexel::jni::embeddedJvmRunning());
  EXPECT_EQ(vexel::JniHelper::getJavaVM(), nullptr);
  EXPECT_FALSE(vexel::JniHelper::callStaticVoid("org/vexel/lib/VexelActivity", "showInterstitialAd", "()V"));

  error.clear();
  EXPECT_FALSE(vexel::jni::startEmbeddedJvm(std::string(VELMORA_HOST_JAR), &error));
  EXPECT_NE(error.find("earlier"), std::string::npos) << error;
}

}  // namespace

namespace {

// A folder of fake JDKs under the test's temporary folder, removed afterwards.
class FakeJdks {
 public:
  FakeJdks() {
    char pattern[] = "/tmp/velmora-jdks-XXXXXX";
    root_ = ::mkdtemp(pattern) ? pattern : "";
  }
  ~FakeJdks() {
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  // A JDK folder NAME whose lib/server/libjvm.so holds `content` (not a loadable library).
  std::string add(const std::string& name, const std::string& content) {
    const std::string dir = root_ + "/" + name + "/lib/server";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/libjvm.so") << content;
    return dir + "/libjvm.so";
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

TEST(EmbeddedJvmLookup, CandidatesFollowJavaHomeThenTheFoldersGiven) {
  FakeJdks jdks;
  ASSERT_FALSE(jdks.root().empty());
  const std::string b = jdks.add("b-jdk", "not a library");
  const std::string a = jdks.add("a-jdk", "");
  ::setenv("JAVA_HOME", "/nonexistent/home", 1);
  ::setenv("VELMORA_JVM_DIRS", (jdks.root() + "::/nonexistent/dir").c_str(), 1);
  const std::vector<std::string> expected = {"/nonexistent/home/lib/server/libjvm.so",
                                             jdks.root() + "/lib/server/libjvm.so", a, b,
                                             "/nonexistent/dir/lib/server/libjvm.so"};
  EXPECT_EQ(vexel::jni::libjvmCandidates(), expected);

  // None loads: the error names the places and why the files that exist were refused, and
  // nothing has been given up for good (the lookup is tried again with another setting).
  std::string error;
  EXPECT_FALSE(vexel::jni::startEmbeddedJvm(std::string(VELMORA_HOST_JAR), &error));
  EXPECT_NE(error.find("no Java VM found"), std::string::npos) << error;
  EXPECT_NE(error.find("/nonexistent/home/lib/server/libjvm.so"), std::string::npos) << error;
  EXPECT_NE(error.find(b + ": "), std::string::npos) << error;
  EXPECT_FALSE(vexel::jni::embeddedJvmRunning());
  EXPECT_EQ(vexel::JniHelper::getJavaVM(), nullptr);
  EXPECT_FALSE(vexel::JniHelper::callStaticVoid("org/vexel/lib/VexelActivity", "showInterstitialAd", "()V"));

  // The JDK the build used, through JAVA_HOME alone.
  ::setenv("JAVA_HOME", VELMORA_TEST_JDK, 1);
  error.clear();
  EXPECT_TRUE(vexel::jni::startEmbeddedJvm(std::string(VELMORA_HOST_JAR), &error)) << error;
  EXPECT_TRUE(vexel::jni::embeddedJvmRunning());
  EXPECT_NE(vexel::JniHelper::getJavaVM(), nullptr);
}

TEST(EmbeddedJvmLookup, WithoutSettingsTheBuildsJdkIsFound) {
  ::unsetenv("JAVA_HOME");
  ::unsetenv("VELMORA_JVM_DIRS");
  const std::vector<std::string> c = vexel::jni::libjvmCandidates();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.front(), std::string(VELMORA_TEST_JDK) + "/lib/server/libjvm.so");
  std::string error;
  EXPECT_TRUE(vexel::jni::startEmbeddedJvm(std::string(VELMORA_HOST_JAR), &error)) << error;
}

}  // namespace
