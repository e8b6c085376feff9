#include "platform/message_service.h"

#include <atomic>
#include <cstdio>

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

void SetMessageSink(MessageSink* sink) { g_sink.store(sink); }

MessageAnswer ShowMessage(const MessageRequest& request) {
  if (MessageSink* sink = g_sink.load()) return sink->Show(request);
  std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
  return DefaultAnswer(request.buttons);
}

}  // namespace platform
