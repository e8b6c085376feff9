#pragma once
// A file output that writes the real file until a byte budget runs out and
// then accepts fewer bytes than asked, as a full disk does; or one whose close
// fails.
#include <algorithm>
#include <memory>
#include <string>

#include "playlist/file_text_line_context.h"

namespace playlist::testing {

class FailingTextOutput final : public TextFileOutput {
 public:
  FailingTextOutput(std::unique_ptr<TextFileOutput> real, long long bytesBeforeFailure,
                    bool closeFails = false)
      : real_(std::move(real)), budget_(bytesBeforeFailure), closeFails_(closeFails) {}

  int Write(const void* data, int length) override {
    const int take = static_cast<int>(std::min<long long>(length, std::max<long long>(budget_, 0)));
    budget_ -= take;
    return take > 0 ? real_->Write(data, take) : 0;
  }
  bool Close() override { return real_->Close() && !closeFails_; }

 private:
  std::unique_ptr<TextFileOutput> real_;
  long long budget_;
  bool closeFails_;
};

// Opens the real file at the path asked for and wraps it.
inline auto FailingOutputOpener(long long bytesBeforeFailure, bool closeFails = false) {
  return [=](const std::string& path) -> std::unique_ptr<TextFileOutput> {
    auto real = CreateTextFileOutput(path);
    if (!real) return nullptr;
    return std::make_unique<FailingTextOutput>(std::move(real), bytesBeforeFailure, closeFails);
  };
}

// Wraps the output a save writes through.
inline auto FailingOutputWrapper(long long bytesBeforeFailure, bool closeFails = false) {
  return [=](std::unique_ptr<TextFileOutput> real) -> std::unique_ptr<TextFileOutput> {
    return std::make_unique<FailingTextOutput>(std::move(real), bytesBeforeFailure, closeFails);
  };
}

}  // namespace playlist::testing
