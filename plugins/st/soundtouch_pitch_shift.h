#pragma once
// The pitch shifter and time stretcher each deck uses, over one SoundTouch
// engine. The host talks to it in interleaved doubles and frame counts; the
// engine works in floats.
//
// Created on the host's media loader thread, driven block by block from the
// deck worker thread, destroyed with its deck on the loader or the UI thread.
// One object is never used by two threads at once; only engine construction
// and deletion are serialised process-wide.
//
// Nothing here throws: every call into the engine is guarded, and an object
// whose engine could not be made keeps working as a shifter that takes
// nothing and gives nothing.
//
// The deck worker drives it at real-time priority, so its buffers and the
// engine's are grown ahead, when the engine is made and whenever its rate or
// channel count changes (the host's first block, before its deck plays):
// blocks of the host's size then pass at any tempo and pitch from 0.25 to 4
// without an allocation. What the engine itself does when the pitch changes
// (it rebuilds its anti-alias filter) still allocates.
#include <cstdint>

#include "pluginhost/heap_buf.h"
#include "pluginhost/pitch_shift.h"

namespace soundtouch {
class SoundTouch;
}

// Makes a fresh engine; may throw. Tests hand in one that fails.
using SoundTouchEngineMaker = soundtouch::SoundTouch* (*)();

class SoundTouchPitchShift final : public PitchShift {
 public:
  // A shifter at 44100 Hz, stereo, pitch 1, tempo 1, quality 0, with its
  // engine already made.
  explicit SoundTouchPitchShift(SoundTouchEngineMaker makeEngine = nullptr);
  ~SoundTouchPitchShift() override;
  SoundTouchPitchShift(const SoundTouchPitchShift&) = delete;
  SoundTouchPitchShift& operator=(const SoundTouchPitchShift&) = delete;

  void SetSampleRate(double hz) override;
  void SetChannels(int channels) override;
  void SetPitch(double ratio) override;
  void Reserved() override {}
  void SetTempo(double ratio) override;
  void Reset() override;
  double* GetInputBuffer(int frames) override;
  void PutSamples(int frames) override;
  void Flush() override;
  bool HasNoInput() override { return !inputGiven_; }
  int ReceiveSamples(int maxFrames, double* out) override;
  void SetQuality(int mode) override;
  int GetReservedValue() override { return 0; }

  double rate() const { return rate_; }
  double pitch() const { return pitch_; }
  double tempo() const { return tempo_; }
  // Output frames still to come for the input fed so far.
  double pending() const { return pending_; }
  int channels() const { return channels_; }
  int quality() const { return quality_; }
  // Null when the engine could not be made.
  soundtouch::SoundTouch* engine() const { return engine_; }

 private:
  void ApplyQuality();
  void AppendEngineFramesToFlushBuffer(int frames);
  // Runs blocks of silence through the engine at the extremes of tempo and
  // pitch, so that its buffers reach the sizes they need, then empties it.
  void GrowBuffersAhead();

  SoundTouchEngineMaker makeEngine_;
  double rate_ = 44100.0;
  double pitch_ = 1.0;
  double tempo_ = 1.0;
  double pending_ = 0.0;
  HeapBuf flushBuffer_{4096};    // doubles made by Flush, handed out before the engine's own output
  int32_t flushReadOffset_ = 0;  // bytes
  int channels_ = 2;
  soundtouch::SoundTouch* engine_ = nullptr;
  HeapBuf inputBuffer_{4096};  // doubles the host writes
  HeapBuf floatBuffer_{4096};  // the same samples as the engine takes them
  bool inputGiven_ = false;
  int quality_ = 0;
};

// The factory of the "pitch_shift:SoundTouch" item: a new shifter, or null
// when memory runs out.
PitchShift* CreateSoundTouchPitchShift();
