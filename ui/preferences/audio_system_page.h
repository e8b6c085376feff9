#pragma once
// The "Audio system" page: which audio system plays, the decoder's resampler,
// the sample format of the cache files and the seek step.
#include "ui/preferences/page_dialog.h"

namespace prefs {

constexpr int kAudioSystemPageDialogId = 133;
constexpr int kAudioSystemListId = 1077;
constexpr int kResamplerListId = 1078;
constexpr int kAntidoteListId = 1103;
constexpr int kSeekStepFieldId = 1093;

struct AudioSystemPage {
  QWidget* window = nullptr;
};

class AudioSystemPageDialog : public PageDialog {
 public:
  AudioSystemPageDialog(QWidget* parent, AudioSystemPage* record);

 private:
  void Init();
};

}  // namespace prefs
