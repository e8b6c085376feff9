#pragma once
// The file, folder and colour choosers. Windows ask through this service, so
// that tests can answer in their place (install a recorder with
// SetDialogService); message boxes go through platform::ShowMessage.
// Paths come back whole, as the file system's bytes (UTF-8 on this system).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ui {

struct FileFilter {
  std::string name;      // "FLAC files (*.FLAC)"
  std::string patterns;  // "*.flac;*.mp3"
};

struct OpenFilesRequest {
  std::string title;
  std::vector<FileFilter> filters;
  std::string defaultExtension;  // without the dot
  bool allowMultiple = true;
};

struct SaveFileRequest {
  std::string title;
  std::vector<FileFilter> filters;
  std::string defaultExtension;
};

class DialogService {
 public:
  virtual ~DialogService() {}
  // A folder, or nothing when cancelled.
  virtual std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title) = 0;
  // The chosen files, empty when cancelled.
  virtual std::vector<std::string> ChooseOpenFiles(QWidget* owner, const OpenFilesRequest& request) = 0;
  virtual std::optional<std::string> ChooseSaveFile(QWidget* owner, const SaveFileRequest& request) = 0;
  // Colours as system colour values 0x00BBGGRR.
  virtual std::optional<uint32_t> ChooseColor(QWidget* owner, uint32_t initialColorRef) = 0;
};

// The installed service, else the Qt one.
DialogService& Dialogs();
// Installs a service (not owned); null restores the Qt one.
void SetDialogService(DialogService* service);

// "Name (patterns)" entries joined by ";;", as Qt's choosers take them.
std::string QtFilterText(const std::vector<FileFilter>& filters);

}  // namespace ui
