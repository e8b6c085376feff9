#include "ui/kit/shell_open.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace ui {
namespace {

DesktopOpener& Opener() {
  static DesktopOpener opener;
  return opener;
}

}  // namespace

void OpenWithDesktop(const std::string& pathOrAddress) {
  if (Opener()) {
    Opener()(pathOrAddress);
    return;
  }
  // A path is handed over as the file system's bytes.
  QProcess::startDetached(QStringLiteral("xdg-open"),
                          QStringList{QFile::decodeName(QByteArray::fromStdString(pathOrAddress))});
}

void SetDesktopOpener(DesktopOpener opener) { Opener() = std::move(opener); }

}  // namespace ui
