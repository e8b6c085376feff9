#pragma once
// The main window's watch over the audio output: the output plug-in's stream
// can stop by itself (its device, or the sound server behind it, goes away),
// and the decks must then not look as if they were playing.
struct App;

namespace ui {

// Timer 850's period: a stopped output is told within about a second and a
// half (the plug-in gives a silent device one second).
constexpr int kOutputWatchPeriodMs = 500;

// Once the stream has stopped by itself: both decks stop and the user is told
// once, in a message box, why. The audio system is left running without
// sound; the preferences window's stop and start bring it back.
void WatchAudioOutput(App& app);

}  // namespace ui
