#pragma once
// The message box. On desktop and in headless runs it writes a log line to stderr and the
// trace event `msgbox "TITLE" "TEXT"`; a host with a window may install a handler that shows
// a real box as well. Drawing thread (host callbacks post their message boxes there).

#include <functional>
#include <string>

namespace vexel {

void messageBox(const char* message, const char* title);

// Called after the log line and the trace event; empty handler = none.
using MessageBoxHandler = std::function<void(const std::string& title, const std::string& message)>;
void setMessageBoxHandler(MessageBoxHandler handler);

}  // namespace vexel
