/*
 * Builds the page of disk read and write settings entirely in its constructor. The two drop-downs
 * are written out one by one, while the number fields come from a table walked by a loop. Each
 * control is created first and then bound to its settings key.
 */
#include "ui/preferences/disk_io_page.h"

#include "ui/preferences/dialog_controls.h"
#include "ui/preferences/setting_controls.h"

namespace prefs {
namespace {

const DropDownItems kReadModeItems = {
    {"Asynchronous unbuffered", 1}, {"Asynchronous buffered (default)", 2}, {"Synchronous unbuffered", -1}};
const DropDownItems kWriteModeItems = {{"Asynchronous buffered (default)", 1},
                                       {"Asynchronous write-through", 2},
                                       {"Asynchronous unbuffered", 3},
                                       {"Synchronous", 0}};

struct NumberFieldSpec {
  int id;
  const char* key;
  int defaultValue;
  int x, y;
  const char* label;
  const char* hint;
};

// The hints repeat the defaults as text, so a changed default must be changed in both places.
const NumberFieldSpec kNumberFields[] = {
    {kReadBufferFieldId, "read_buffer", 262144, 74, 45, "Buffer size:", "bytes (default: 262144)"},
    {kReadBuffersFieldId, "read_buffers", 3, 74, 63, "Buffers:", "(default: 3)"},
    {kWriteBufferFieldId, "write_buffer", 65536, 73, 111, "Buffer size:", "bytes (default: 65536)"},
    {kMinWriteBuffersFieldId, "min_write_buffers", 16, 73, 129, "Min buffers:", "(default: 16)"},
    {kMaxWriteBuffersFieldId, "max_write_buffers", 128, 73, 147, "Max buffers:", "(default: 128)"},
};

}  // namespace

DiskIoPageDialog::DiskIoPageDialog(QWidget* parent, DiskIoPage* record)
    : PageDialog(parent, &record->window) {
  AddLabel(this, "DISK I/O SETTINGS", 4, 4);
  AddLabel(this, "Disk read mode:", 4, 30);
  BindDropDown(AddDropDown(this, kReadModeListId, kReadModeItems, 74, 28, 145), "read_mode", 2, 2);
  AddLabel(this, "Disk write mode:", 4, 96);
  BindDropDown(AddDropDown(this, kWriteModeListId, kWriteModeItems, 73, 94, 145), "write_mode", 1, 1);
  for (const NumberFieldSpec& spec : kNumberFields) {
    // A label is 8 units high and a field 14, so 3 units down centres the text: a field at 45 has
    // its label at 48.
    AddLabel(this, spec.label, 4, spec.y + 3);
    // The hint starts 4 units past the 52-unit field, at 130 for a field at 74.
    AddLabel(this, spec.hint, spec.x + 52 + 4, spec.y + 3);
    BindNumberField(AddNumberField(this, spec.id, spec.x, spec.y, 52, 14), spec.key, spec.defaultValue);
  }
}

}  // namespace prefs
