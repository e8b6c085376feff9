#pragma once

// The picture embedded in a media file; used on the artwork search thread.
class AttachedPicture {
 public:
  virtual ~AttachedPicture() {}       // 0
  virtual int GetDataSize() = 0;      // 1 bytes of the picture
  virtual const void* GetData() = 0;  // 2 the bytes (null when the size is 0), owned by the object
};
