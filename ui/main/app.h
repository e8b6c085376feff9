#pragma once
// The application record and the main window's life, as main() sees them.
#include <string>

struct App;

App* CreateApp();
void DestroyApp(App* app);
// For an end of the process from inside the modal loops running now, which
// never get control back (the display went): their windows leave their
// owners, so that the shut-down deletes none under its frame, and the
// shut-down gives up what waits for their answers instead of waiting. Then
// DestroyApp, and the process ends without returning to those loops.
void AbandonModalLoops(App* app);
// Creates and shows the main window; false when it could not be created.
bool CreateMainWindow(App* app);
// Runs the message loop until the main window has been destroyed; the
// window's destruction has then run its whole shut-down order.
void RunMessageLoop(App* app);
// Asks the running main window to come to the front (a second instance
// started), with the activation token that start had from the desktop (may
// be empty).
void RaiseMainWindow(App* app, const std::string& activationToken);
