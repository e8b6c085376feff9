/*
 * Puts Qt's file, folder and colour dialogs behind the DialogService interface and hands out the
 * service in use. Dialogs returns the installed service if there is one and the Qt one otherwise,
 * so callers need not know which they get. Each dialog blocks until it is closed, and a cancelled
 * one yields nullopt or an empty list.
 */
#include "ui/kit/dialog_service.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "ui/kit/colors.h"

namespace ui {
namespace {

// encodeName gives the bytes the file system expects, which need not be what a plain text
// conversion would give.
std::string FromQtPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

class QtDialogService : public DialogService {
 public:
  std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title) override {
    QString folder = QFileDialog::getExistingDirectory(owner, QString::fromStdString(title), QString(),
                                                       QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return std::nullopt;
    return FromQtPath(folder);
  }

  std::vector<std::string> ChooseOpenFiles(QWidget* owner, const OpenFilesRequest& request) override {
    QFileDialog dialog(owner, QString::fromStdString(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromStdString(QtFilterText(request.filters)));
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    std::vector<std::string> files;
    if (dialog.exec() != QDialog::Accepted) return files;
    for (const QString& file : dialog.selectedFiles()) files.push_back(FromQtPath(file));
    return files;
  }

  std::optional<std::string> ChooseSaveFile(QWidget* owner, const SaveFileRequest& request) override {
    QFileDialog dialog(owner, QString::fromStdString(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromStdString(QtFilterText(request.filters)));
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return FromQtPath(dialog.selectedFiles().first());
  }

  std::optional<uint32_t> ChooseColor(QWidget* owner, uint32_t initialColorRef) override {
    QColor chosen = QColorDialog::getColor(QColorFromColorRef(initialColorRef), owner);
    // QColorDialog reports a cancelled choice as an invalid colour; black would be a valid one.
    if (!chosen.isValid()) return std::nullopt;
    return ColorRefFromQColor(chosen);
  }
};

// Not owned: an installed service has to outlive its use, or be removed first with
// SetDialogService(nullptr), which brings the Qt dialogs back.
DialogService* g_installed = nullptr;

}  // namespace

DialogService& Dialogs() {
  static QtDialogService qtService;
  return g_installed ? *g_installed : qtService;
}

void SetDialogService(DialogService* service) { g_installed = service; }

// Builds Qt's filter syntax, with ";;" between entries. A filter named Lists with patterns
// "*.a;*.b" becomes "Lists (*.a *.b)"; no filters give an empty text.
std::string QtFilterText(const std::vector<FileFilter>& filters) {
  std::string text;
  for (const FileFilter& filter : filters) {
    if (!text.empty()) text += ";;";
    std::string patterns = filter.patterns;
    for (char& c : patterns) {
      // Qt separates the patterns inside the parentheses with blanks, while the requests use
      // semicolons.
      if (c == ';') c = ' ';
    }
    text += filter.name + " (" + patterns + ")";
  }
  return text;
}

}  // namespace ui
