#pragma once
#include "platform/message_service.h"

namespace platform {

// Shows each message in a QMessageBox. Under Qt's offscreen platform, or
// once the display is gone, where nobody can see a box, it writes the
// caption and text to standard error and returns the box's default answer at
// once, so a headless run never blocks.
class QtMessageSink : public MessageSink {
 public:
  MessageAnswer Show(const MessageRequest& request) override;
};

}  // namespace platform
