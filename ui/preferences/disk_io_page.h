#pragma once
// The "Disk I/O" page: how cache files and media files are read and written.
#include "ui/preferences/page_dialog.h"

namespace prefs {

constexpr int kDiskIoPageDialogId = 162;
constexpr int kReadModeListId = 1077;
constexpr int kReadBufferFieldId = 1093;
constexpr int kReadBuffersFieldId = 1104;
constexpr int kWriteModeListId = 1103;
constexpr int kWriteBufferFieldId = 1094;
constexpr int kMinWriteBuffersFieldId = 1105;
constexpr int kMaxWriteBuffersFieldId = 1106;

struct DiskIoPage {
  QWidget* window = nullptr;
};

class DiskIoPageDialog : public PageDialog {
 public:
  DiskIoPageDialog(QWidget* parent, DiskIoPage* record);
};

}  // namespace prefs
