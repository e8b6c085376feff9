// The one export of bransomelle-st: registers the SoundTouch pitch shifter.
#include "pluginhost/plugin_host.h"
#include "soundtouch_pitch_shift.h"

namespace {

// The plug-in has no resources of its own yet; the handle is kept for them.
void* g_module = nullptr;

const PitchShiftFactory kSoundTouchPitchShiftFactory = {&CreateSoundTouchPitchShift};

}  // namespace

extern "C" __attribute__((visibility("default"))) int bransomelle_plugin_entry(void* module,
                                                                               PluginHost* host) {
  g_module = module;
  if (!host || host->version != kPluginHostVersion || !host->GetFunc) return 0;
  // No host function is needed; GetFunc only has to be there.
  if (!host->Register) return 0;
  host->Register("pitch_shift:SoundTouch", &kSoundTouchPitchShiftFactory);
  return 1;
}
