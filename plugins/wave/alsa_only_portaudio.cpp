// How the plug-in builds PortAudio: Debian's static archive with a host API
// table of our own that holds the ALSA host API alone. The shared library's
// table also brings up the JACK host API, whose client registers with any
// running JACK server at Pa_Initialize although nothing of ours plays through
// it, and whose Pa_Terminate asserts once that server has died. The program
// reaches JACK only through ALSA's default device (ALSA's jack plugin).
//
// These definitions are compiled into every target that links the plug-in's
// code (see CMakeLists.txt), so that the linker meets them before it scans
// the archive, whose own table and probe would otherwise win.
#include <alsa/asoundlib.h>
#include <portaudio.h>

extern "C" {

struct PaUtilHostApiRepresentation;
using PaHostApiInitializer = PaError(PaUtilHostApiRepresentation**, PaHostApiIndex);
PaHostApiInitializer PaAlsa_Initialize;

// The table PortAudio's Pa_Initialize walks, ended by a null entry.
PaHostApiInitializer* paHostApiInitializers[] = {PaAlsa_Initialize, nullptr};

int __real_snd_pcm_hw_params_set_period_size_near(snd_pcm_t* pcm, snd_pcm_hw_params_t* params,
                                                  snd_pcm_uframes_t* frames, int* direction);

// PortAudio 19.6's device probe asks for its default latencies with an
// uninitialised rounding direction. On a device with small fixed periods (a
// JACK server at 32 to 128 frames behind ALSA's jack plugin) a direction
// other than 0 finds no period size, the probe fails and the device is left
// out of the list. A call that succeeds is left exactly as it was; a failed
// one with a direction is tried once more from the same parameters without
// it. Every other caller in PortAudio passes 0.
int __wrap_snd_pcm_hw_params_set_period_size_near(snd_pcm_t* pcm, snd_pcm_hw_params_t* params,
                                                  snd_pcm_uframes_t* frames, int* direction) {
  snd_pcm_hw_params_t* before = nullptr;
  snd_pcm_hw_params_alloca(&before);
  snd_pcm_hw_params_copy(before, params);
  const snd_pcm_uframes_t wanted = *frames;
  const int askedDirection = direction ? *direction : 0;
  const int result = __real_snd_pcm_hw_params_set_period_size_near(pcm, params, frames, direction);
  if (result >= 0 || askedDirection == 0) return result;
  snd_pcm_hw_params_copy(params, before);
  *frames = wanted;
  *direction = 0;
  return __real_snd_pcm_hw_params_set_period_size_near(pcm, params, frames, direction);
}

}  // extern "C"
