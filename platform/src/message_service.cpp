/*
 * Puts a message to the user through the installed sink; while there is none, ShowMessage writes
 * it to stderr and answers with the buttons' default, so the caller gets an answer either way.
 */
#include "platform/message_service.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {
std::atomic<MessageSink*> g_sink{nullptr};
}

MessageAnswer DefaultAnswer(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
      return MessageAnswer::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
      return MessageAnswer::Yes;
  }
  return MessageAnswer::Ok;
}

std::string ErrorText(int error) {
  char text[256];
  // strerror_r: other threads may be describing errors of their own.
  return strerror_r(error, text, sizeof text);
}

std::string SaveFailureText(const std::string& path, const std::string& reason) {
  return "Bransomelle was unable to save:\n" + path + "\n\n" + reason;
}

void SetMessageSink(MessageSink* sink) { g_sink.store(sink); }

// The pointer is loaded once, so a change of sink on another thread cannot come between the test
// and the call. A replaced sink must outlive the calls already in it.
MessageAnswer ShowMessage(const MessageRequest& request) {
  if (MessageSink* sink = g_sink.load()) return sink->Show(request);
  std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
  return DefaultAnswer(request.buttons);
}

}  // namespace platform
