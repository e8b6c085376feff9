#pragma once
#include "pluginhost/render_callback.h"

// An audio output stream. Slots 0 to 5 are called on the UI thread only;
// GetSampleRate also on the deck worker and media loader threads.
// Life: created, Open, Start, then Stop (only while running), Close, destroyed.
class AudioStreamer {
 public:
  virtual ~AudioStreamer() {}                      // 0 the host calls Close first
  virtual bool Open() = 0;                         // 1 with the streamer's own settings
  virtual void Close() = 0;                        // 2
  virtual int Start(RenderCallback callback) = 0;  // 3 0 when started
  // 4: after it returns the callback is no longer called.
  virtual void Stop() = 0;
  virtual bool IsRunning() = 0;        // 5 between a successful Start and Stop
  virtual double GetSampleRate() = 0;  // 6 Hz; valid from creation, before Open
};
