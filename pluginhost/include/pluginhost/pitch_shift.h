#pragma once

// A pitch shifter and time stretcher for one deck. Counts are frames; buffers
// hold interleaved doubles. Created on the media loader thread while it loads
// a deck that no other thread can reach yet, then used by the deck worker
// under the host's GlobalStateLock, destroyed with its deck. The host calls,
// for every block, SetSampleRate, SetChannels, SetPitch, SetTempo,
// GetInputBuffer, PutSamples and ReceiveSamples in that order. The deck
// worker runs at real-time priority: a shifter should not allocate once its
// deck plays, at any tempo and pitch within 0.25 to 4.
class PitchShift {
 public:
  virtual ~PitchShift() {}                                     // 0
  virtual void SetSampleRate(double hz) = 0;                   // 1
  virtual void SetChannels(int channels) = 0;                  // 2
  virtual void SetPitch(double ratio) = 0;                     // 3 1.0 = unchanged
  virtual void Reserved() = 0;                                 // 4 does nothing
  virtual void SetTempo(double ratio) = 0;                     // 5 1.0 = unchanged
  virtual void Reset() = 0;                                    // 6 drops pending input and output
  virtual double* GetInputBuffer(int frames) = 0;              // 7 room for that many frames
  virtual void PutSamples(int frames) = 0;                     // 8 feeds frames of the input buffer
  virtual void Flush() = 0;                                    // 9 makes all remaining output available
  virtual bool HasNoInput() = 0;                               // 10 no input since the last reset
  virtual int ReceiveSamples(int maxFrames, double* out) = 0;  // 11 frames written
  virtual void SetQuality(int mode) = 0;                       // 12
  virtual int GetReservedValue() = 0;                          // 13 0
};
