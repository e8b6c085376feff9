#pragma once
// What the main window asks of the panels it holds and of the file tasks:
// the window libraries implement these, and the main window (ui/main) holds
// them without knowing the libraries.
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace ui {

// The playlist panel, as the main window and the keys use it.
class PlaylistPanelInterface {
 public:
  virtual ~PlaylistPanelInterface() {}  // destroys the panel (it saves its columns and rows)
  virtual QWidget* Window() = 0;
  // The list control whose redrawing is held back during a title-bar drag.
  virtual QWidget* ListControl() = 0;
  // A command of the panel's row menu (preview artwork, properties).
  virtual void OnCommand(int commandId) = 0;
  // False when the save failed, the reason in *failureReason.
  virtual bool SavePlaylist(const std::string& path, std::string* failureReason) = 0;
  virtual void CutSelected() = 0;
  virtual void CopySelected() = 0;
  virtual void PasteClipboard() = 0;
  virtual void ShowSortMenu() = 0;
  virtual void Reverse() = 0;
  virtual void Randomize() = 0;
  virtual void SelectAll() = 0;
  virtual void SelectNone() = 0;
  virtual void InvertSelection() = 0;
  virtual void RemoveSelected() = 0;
  virtual void CropSelected() = 0;
  virtual void Clear() = 0;
  virtual void RemoveMissingFiles() = 0;
  virtual void RemoveDuplicateEntries() = 0;
  virtual void MoveSelectedUp() = 0;
  virtual void MoveSelectedDown() = 0;
  virtual void LoadToDeckA() = 0;
  virtual void LoadToDeckB() = 0;
  // The colours just chosen in the preferences, both 0xRRGGBB.
  virtual void ApplyColors(uint32_t backgroundRgb, uint32_t textRgb) {}
};

class DecksViewInterface {
 public:
  virtual ~DecksViewInterface() {}
  virtual QWidget* Window() = 0;
  virtual void RefreshDeckA() = 0;
  virtual void RefreshDeckB() = 0;
};

enum class FileTaskKind { OpenFolder, OpenFiles, AddFolder, AddFiles, LoadPlaylists, RemoveMissingFiles };

class FileTasksInterface {
 public:
  virtual ~FileTasksInterface() {}  // stops and joins the thread
  // Gives the tasks their owner window and starts the thread once.
  virtual void Start(QWidget* owner) = 0;
  virtual bool IsBusy() = 0;
  // A folder (the two folder kinds) or the chosen files.
  virtual void RequestFileTask(FileTaskKind kind, std::vector<std::string> paths) = 0;
  // For the program's end, on the UI thread while the playlist still
  // stands: cancels the running task, takes no further request and lets the
  // thread end, with the rows it has read so far handed to the playlist.
  virtual void FinishForExit() = 0;
  // For an end of the process from inside a modal loop that never gets
  // control back (the display went while a box was up): a task waiting for
  // the answer of a box of its own stops waiting, as if the playlist could
  // not be reached, so that the thread can be joined. On the UI thread,
  // after FinishForExit.
  virtual void AbandonForAnEndThatNeverReturns() = 0;
};

}  // namespace ui
