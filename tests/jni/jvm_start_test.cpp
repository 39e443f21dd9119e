// A VM that cannot be created (its own process: a failed create leaves no VM to share): the
// error says why, nothing is handed to the bridge, calls stay quiet no-ops, and a second
// attempt in the same process is refused instead of trying again.

#include <gtest/gtest.h>

#include <string>

#include "engine/jni/embedded_jvm.h"
#include "engine/jni/jni_helper.h"

namespace {

TEST(EmbeddedJvmStart, AFailedStartExplainsItselfAndLeavesNoVm) {
  std::string error;
  EXPECT_FALSE(
      vexel::jni::startEmbeddedJvm(vexel::jni::defaultHostClasspath(), &error, {"-XX:+VelmoraNoSuchVmOption"}));
  EXPECT_NE(error.find("JNI_CreateJavaVM failed"), std::string::npos) << error;
  EXPECT_NE(error.find("VelmoraNoSuchVmOption"), std::string::npos) << error;
  EXPECT_FALSE(vexel::jni::embeddedJvmRunning());
  EXPECT_EQ(vexel::JniHelper::getJavaVM(), nullptr);
  EXPECT_FALSE(vexel::JniHelper::callStaticVoid("org/vexel/lib/VexelActivity", "showInterstitialAd", "()V"));

  error.clear();
  EXPECT_FALSE(vexel::jni::startEmbeddedJvm(vexel::jni::defaultHostClasspath(), &error));
  EXPECT_NE(error.find("earlier"), std::string::npos) << error;
}

}  // namespace
