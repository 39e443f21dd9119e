/*
 * Holds the process-wide application pointer, set by the latest constructor, and a shared language
 * code.
 */
#include "engine/director/application.h"

namespace vexel {

namespace {
Application* g_application = nullptr;
// Built on first use, so static initializers elsewhere can call it.
std::string& languageCode() {
  static std::string code = "en";
  return code;
}
}  // namespace

Application::Application() { g_application = this; }
Application::~Application() {
  // A later-constructed application keeps its registration when an older one dies.
  if (g_application == this) g_application = nullptr;
}
Application* Application::getInstance() { return g_application; }
int Application::run() { return applicationDidFinishLaunching() ? 0 : 1; }
std::string Application::getCurrentLanguageCode() { return languageCode(); }
void Application::setCurrentLanguageCode(const std::string& code) { languageCode() = code; }

}  // namespace vexel
