#pragma once
// What the preferences window needs from the rest of the program: the decks,
// the audio system and the playlist's colours. The main window fills it in
// (see PreferencesWindow::SetHost), so this library needs neither the engine
// nor the playlist. Every callback runs on the UI thread; a callback left
// empty counts as "no deck busy" / "audio system not running" or does
// nothing.
#include <cstdint>
#include <functional>

namespace prefs {

struct PreferencesHost {
  // Deck A or deck B is busy (playing, cue key or a hot-cue key held),
  // tested under the GlobalStateLock.
  std::function<bool()> isAnyDeckBusy;
  // Under the GlobalStateLock: eject deck A, then deck B.
  std::function<void()> ejectBothDecks;
  // Under the GlobalStateLock: clear the playing flag of both decks, then
  // eject deck A and deck B.
  std::function<void()> stopAndEjectBothDecks;
  // The audio system. Never called with the GlobalStateLock held.
  std::function<bool()> isAudioSystemRunning;
  std::function<void()> startAudioSystem;
  std::function<void()> stopAudioSystem;
  // The playlist's colours as just written, both 0xRRGGBB: for the
  // playlist's list control and the properties window.
  std::function<void(uint32_t backgroundRgb, uint32_t textRgb)> applyPlaylistColors;
};

}  // namespace prefs
