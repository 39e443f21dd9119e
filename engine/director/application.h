#pragma once

#include <string>

namespace vexel {

// The application object a game derives from. The host creates one and calls run().
class Application {
 public:
  Application();
  virtual ~Application();
  static Application* getInstance();

  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  // Calls applicationDidFinishLaunching().
  int run();

  // The device's language as a two-letter lower-case code, as the host reports it.
  static std::string getCurrentLanguageCode();
  static void setCurrentLanguageCode(const std::string& code);
};

}  // namespace vexel
