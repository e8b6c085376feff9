#pragma once
// An audio source: the decoder plug-in's sources and the host's cache-file
// source. Samples are interleaved doubles, nominally -1..1; counts are values
// (frames times channels), never bytes. One object is used by one thread at a
// time: decoder sources by the media loader thread; a cache-file source by
// the media loader thread while it loads a deck that no other thread can
// reach yet, then by the deck worker and the UI thread under the host's
// GlobalStateLock. The deck worker runs at real-time priority: a source it
// reads should not allocate once its deck plays.
class PcmSource {
 public:
  virtual ~PcmSource() {}                        // 0
  virtual const char* GetType() = 0;             // 1  short type name (may be "")
  virtual const char* GetFileName() = 0;         // 2  the path the source reads
  virtual int GetNumChannels() = 0;              // 3  channels delivered (2 in this system)
  virtual double GetSampleRate() = 0;            // 4  Hz of the delivered samples
  virtual double GetLength() = 0;                // 5  seconds
  virtual int GetBitsPerSample() = 0;            // 6  of the stored format
  virtual double GetPosition() = 0;              // 7  seconds of the next sample delivered
  virtual void SetPosition(double seconds) = 0;  // 8
  virtual bool GetReverse() = 0;                 // 9  true while delivering backwards
  virtual void SetReverse(bool reverse) = 0;     // 10 ignored by sources that cannot
  // 11: writes at most count values and returns how many; 0 at the end or on a
  // read failure.
  virtual int GetSamples(double* buffer, int count) = 0;
  virtual bool GetReservedFlag() = 0;  // 12 false
  virtual int GetReservedValue() = 0;  // 13 0
};
