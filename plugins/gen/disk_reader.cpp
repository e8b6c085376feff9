/*
 * Adapts the platform file reader to ReadStream, so that FFmpeg's I/O callbacks can read and seek
 * a disk file.
 */
#include "disk_reader.h"

#include "module_state.h"
#include "platform/file_io.h"

namespace gen {

DiskReader::DiskReader(const std::string& path) {
  file_ =
      std::make_unique<platform::FileReader>(path, DiskReadMode(), DiskReadBufferSize(), DiskReadBuffers());
  if (!file_->IsOpen()) file_.reset();
}

DiskReader::~DiskReader() = default;

bool DiskReader::IsOpen() const { return file_ != nullptr; }

int DiskReader::Read(void* buffer, int length) {
  if (!file_ || length <= 0) return 0;
  int got = file_->Read(buffer, length);
  // A count of zero is ambiguous, so the error flag separates a failure (-1) from the end of the
  // file (0).
  if (got == 0 && file_->HadError()) return -1;
  return got;
}

bool DiskReader::GetPosition(int64_t* position) {
  *position = file_ ? file_->GetPosition() : -1;
  return file_ != nullptr;
}

bool DiskReader::SetPosition(int64_t position) { return file_ && file_->SetPosition(position); }

bool DiskReader::GetSize(int64_t* size) {
  *size = file_ ? file_->GetSize() : 0;
  if (*size < 0) *size = 0;
  // An empty file also counts as having no size.
  return *size > 0;
}

}  // namespace gen
