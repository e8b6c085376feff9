/*
 * Connects the playlist text format to files on disk. A save opens a FileReplacement, lets the
 * format code write through a line context into it, and calls Commit after Finish has returned
 * true; a failed open or Finish returns before Commit. A load appends below the rows already
 * there.
 */
#include "playlist/playlist_file.h"

#include "platform/file_replacement.h"
#include "platform/message_service.h"
#include "playlist/playlist_text.h"

namespace playlist {

namespace {

// The replacement's temporary file as the line context's output.
class ReplacementOutput final : public TextFileOutput {
 public:
  explicit ReplacementOutput(platform::FileReplacement& file) : file_(file) {}
  int Write(const void* data, int length) override {
    return length > 0 && file_.Write(data, static_cast<size_t>(length)) ? length : 0;
  }
  bool Close() override { return file_.Flush(); }

 private:
  platform::FileReplacement& file_;
};

// Returns false in all cases, so a failing step can report and leave in one statement; an error
// number of 0 gets the fixed text.
bool Failed(const platform::FileReplacement& file, std::string* failureReason) {
  if (failureReason) {
    const int error = file.ErrorNumber();
    *failureReason = error ? platform::ErrorText(error) : "The file could not be written.";
  }
  return false;
}

}  // namespace

bool SavePlaylist(const PlaylistRows& rows, const std::string& path, std::string* failureReason) {
  return SavePlaylist(rows, path, failureReason, nullptr);
}

bool SavePlaylist(const PlaylistRows& rows, const std::string& path, std::string* failureReason,
                  const TextFileOutputWrapper& wrapOutput) {
  platform::FileReplacement file(path);
  if (!file.IsOpen()) return Failed(file, failureReason);
  std::unique_ptr<TextFileOutput> output = std::make_unique<ReplacementOutput>(file);
  if (wrapOutput) output = wrapOutput(std::move(output));
  bool written;
  {
    // The context takes over the output and is destroyed with this block, before Commit runs, so
    // the result of Finish has to be kept in a variable outside it.
    FileTextLineContext context(std::move(output));
    WritePlaylistText(context, rows, RowsToWrite::kAll);
    written = context.Finish();
  }
  if (!written || !file.Commit()) return Failed(file, failureReason);
  return true;
}

int LoadPlaylist(PlaylistRows& rows, const std::string& path) {
  auto context = OpenTextLineContextForRead(path);
  if (!context) return 0;
  const PlaylistReadResult result = ReadPlaylistText(*context, rows, rows.RowCount(), HeaderRule::kRequired);
  // The result tells of the header, not of rows: a file with an accepted header and no items still
  // gives 1.
  return result.headerAccepted ? 1 : 0;
}

}  // namespace playlist
