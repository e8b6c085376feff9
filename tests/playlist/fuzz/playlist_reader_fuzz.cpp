// libFuzzer target for the playlist reader: the input is read as a playlist
// file (through the file context, in the chunks a real file is read in) and as
// a clipboard text pasted between existing rows. Whatever the input, the rows
// that were there before keep their order and cells, and every row ends
// numbered by its position.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "playlist/file_text_line_context.h"
#include "playlist/memory_text_line_context.h"
#include "playlist/playlist_text.h"
#include "playlist/track_clipboard_text.h"

namespace {

using namespace playlist;

class BytesInput final : public TextFileInput {
 public:
  BytesInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int Read(void* buffer, int length) override {
    const size_t take = std::min(size_ - position_, static_cast<size_t>(length));
    std::memcpy(buffer, data_ + position_, take);
    position_ += take;
    return static_cast<int>(take);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

void Check(bool condition) {
  if (!condition) std::abort();
}

void FillRows(PlaylistRows& rows) {
  for (int i = 0; i < 3; ++i) {
    rows.InsertRow(i, "OLD", i);
    rows.SetCell(i, kColumnFilePath, "/old" + std::to_string(i));
  }
  rows.RenumberIndexColumn();
}

void CheckRows(const PlaylistRows& rows, int oldFirst, int inserted) {
  Check(rows.RowCount() == 3 + inserted);
  for (int i = 0; i < rows.RowCount(); ++i) {
    Check(rows.ItemParam(i) == i);
    Check(rows.Cell(i, kColumnIndex) == std::to_string(i + 1));
  }
  for (int old = 0; old < 3; ++old) {
    const int at = old < oldFirst ? old : old + inserted;
    Check(rows.Cell(at, kColumnType) == "OLD");
    Check(rows.Cell(at, kColumnFilePath) == "/old" + std::to_string(old));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;

  PlaylistRows fromFile;
  FillRows(fromFile);
  FileTextLineContext file(std::make_unique<BytesInput>(data, size));
  const PlaylistReadResult read = ReadPlaylistText(file, fromFile, fromFile.RowCount(), HeaderRule::kRequired);
  Check(read.rowsInserted == 0 || read.headerAccepted);
  CheckRows(fromFile, 3, read.rowsInserted);

  PlaylistRows pasted;
  FillRows(pasted);
  pasted.SetState(1, kRowSelected | kRowFocused, kRowSelected | kRowFocused);
  HeapBuf text;
  if (size > 0) std::memcpy(text.Resize(static_cast<int32_t>(size)), data, size);
  const int count = PasteClipboardText(pasted, text);
  Check(count >= 0);
  CheckRows(pasted, 1, count);
  Check(static_cast<int>(pasted.RowsWithState(kRowSelected).size()) == count);
  return 0;
}
