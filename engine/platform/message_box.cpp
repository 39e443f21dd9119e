#include "engine/platform/message_box.h"

#include <cstdio>
#include <mutex>

#include "engine/base/log.h"
#include "engine/director/engine_context.h"
#include "engine/platform/log_sink.h"

namespace vexel {

namespace {
std::mutex& handlerMutex() {
  static std::mutex m;
  return m;
}
MessageBoxHandler& handlerSlot() {
  static MessageBoxHandler h;
  return h;
}
}  // namespace

void messageBox(const char* message, const char* title) {
  const std::string text = message ? message : "";
  const std::string caption = title ? title : "";
  // A log line through the platform's sink (on stderr "vexel: message box ..."), not a warning.
  platform::logSink()->write(platform::LogLevel::Warning,
                             "message box " + Trace::quote(caption) + ": " + Trace::quote(text));
  Trace::instance().event("msgbox", Trace::quote(caption) + " " + Trace::quote(text));
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(handlerMutex());
    handler = handlerSlot();
  }
  if (handler) handler(caption, text);
}

void setMessageBoxHandler(MessageBoxHandler handler) {
  // A handler belongs to the running engine context: its stop() removes it.
  if (handler) EngineContext::own(EngineContext::Service::MessageBox, [] { setMessageBoxHandler(nullptr); });
  std::lock_guard<std::mutex> lock(handlerMutex());
  handlerSlot() = std::move(handler);
}

}  // namespace vexel
