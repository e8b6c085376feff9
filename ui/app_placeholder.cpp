// A bare main window until the real one lands: closing it ends the program.
#include <QApplication>
#include <QWidget>

#include "ui/app.h"

struct App {
  QWidget* mainWindow = nullptr;
};

App* CreateApp() { return new App; }

void DestroyApp(App* app) { delete app; }

bool CreateMainWindow(App* app) {
  app->mainWindow = new QWidget;
  app->mainWindow->setAttribute(Qt::WA_DeleteOnClose);
  app->mainWindow->setWindowTitle("Bransomelle");
  app->mainWindow->resize(1024, 700);
  // Closing deletes the widget, so this clears the pointer that RunMessageLoop and RaiseMainWindow
  // test before use.
  QObject::connect(app->mainWindow, &QObject::destroyed, [app] { app->mainWindow = nullptr; });
  app->mainWindow->show();
  return true;
}

void RunMessageLoop(App* app) {
  // With no window there is no last close to end exec(), so the loop is not entered.
  if (app->mainWindow) QApplication::exec();
}

void RaiseMainWindow(App* app) {
  if (!app->mainWindow) return;
  app->mainWindow->showNormal();
  app->mainWindow->raise();
  app->mainWindow->activateWindow();
}
