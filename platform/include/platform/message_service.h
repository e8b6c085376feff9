#pragma once
// Message boxes. The program shows every box through this service; main()
// installs the Qt implementation, tests install a recorder. Without an
// installed sink the caption and text go to standard error and the box's
// default answer comes back at once.
#include <string>

namespace platform {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
  void* owner = nullptr;  // QWidget* or null
  std::string text;
  std::string caption;
  MessageButtons buttons = MessageButtons::Ok;
  bool warning = false;
};

class MessageSink {
 public:
  virtual ~MessageSink() {}
  virtual MessageAnswer Show(const MessageRequest& request) = 0;
};

// The answer a box gives when nobody can press a button.
MessageAnswer DefaultAnswer(MessageButtons buttons);

// Installs the sink (not owned); null restores the standard-error fallback.
void SetMessageSink(MessageSink* sink);
MessageAnswer ShowMessage(const MessageRequest& request);
// The system's description of an errno value.
std::string ErrorText(int error);
// "Bransomelle was unable to save:\n<path>\n\n<reason>": the text of the box
// that tells the user a file was not saved, captioned "Bransomelle error".
std::string SaveFailureText(const std::string& path, const std::string& reason);

inline MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                                 MessageButtons buttons = MessageButtons::Ok, void* owner = nullptr) {
  MessageRequest request;
  request.owner = owner;
  request.text = text;
  request.caption = caption;
  request.buttons = buttons;
  return ShowMessage(request);
}

inline MessageAnswer ShowSaveFailure(const std::string& path, const std::string& reason,
                                     void* owner = nullptr) {
  return ShowMessage(SaveFailureText(path, reason), "Bransomelle error", MessageButtons::Ok, owner);
}

}  // namespace platform
