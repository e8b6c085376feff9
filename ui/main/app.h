#pragma once
// The application record and the main window's life, as main() sees them.

struct App;

App* CreateApp();
void DestroyApp(App* app);
// Creates and shows the main window; false when it could not be created.
bool CreateMainWindow(App* app);
// Runs the message loop until the main window has been destroyed; the
// window's destruction has then run its whole shut-down order.
void RunMessageLoop(App* app);
// Asks the running main window to come to the front (a second instance
// started).
void RaiseMainWindow(App* app);
