#pragma once
#include <cstdint>

// Tags and stream facts of one file. Every text is UTF-8, never null ("" when
// absent) and owned by the object until it is destroyed. Used on the UI, file
// tasks, tag reader and media loader threads (each object on one thread).
class FileTagger {
 public:
  virtual ~FileTagger() {}                     // 0
  virtual const char* GetType() = 0;           // 1  container type ("MP3", "FLAC")
  virtual const char* GetTitle() = 0;          // 2
  virtual const char* GetArtist() = 0;         // 3
  virtual const char* GetAlbum() = 0;          // 4
  virtual const char* GetGenre() = 0;          // 5
  virtual int GetTrack() = 0;                  // 6  0 when absent
  virtual int GetYear() = 0;                   // 7  0 when absent
  virtual const char* GetComment() = 0;        // 8
  virtual int GetBitrate() = 0;                // 9  kbit/s
  virtual double GetSampleRate() = 0;          // 10 Hz, the file's own rate
  virtual int GetNumChannels() = 0;            // 11
  virtual double GetLength() = 0;              // 12 seconds
  virtual int64_t GetFileSize() = 0;           // 13 bytes
  virtual const char* GetFileName() = 0;       // 14 name without folder
  virtual const char* GetFilePath() = 0;       // 15 full path
  virtual const char* GetFileExtension() = 0;  // 16 with its dot
  virtual const char* GetSha1() = 0;           // 17 40 lower-case hex digits of the SHA-1 of the path text
};
