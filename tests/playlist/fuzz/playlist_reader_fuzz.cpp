// libFuzzer target for the playlist reader: the input is read as a playlist
// file, through the file context in the chunks a real file is read in, into a
// playlist that already has rows.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "existing_rows.h"
#include "playlist/file_text_line_context.h"
#include "playlist/playlist_text.h"

namespace {

using namespace playlist;

class BytesInput final : public TextFileInput {
 public:
  BytesInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int Read(void* buffer, int length) override {
    const size_t take = std::min(size_ - position_, static_cast<size_t>(length));
    if (take > 0) std::memcpy(buffer, data_ + position_, take);
    position_ += take;
    return static_cast<int>(take);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlaylistRows rows;
  playlistfuzz::FillExistingRows(rows);
  FileTextLineContext file(std::make_unique<BytesInput>(data, size));
  const PlaylistReadResult read = ReadPlaylistText(file, rows, rows.RowCount(), HeaderRule::kRequired);
  FUZZ_CHECK(read.rowsInserted == 0 || read.headerAccepted);
  playlistfuzz::CheckRows(rows, playlistfuzz::kExistingRows, read.rowsInserted);
  return 0;
}
