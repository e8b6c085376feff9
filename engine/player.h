#pragma once
// The one record of the two-deck engine: deck A (index 0) and deck B
// (index 1), the playlist's track clipboard and the play-key latches.
//
// Created by the main window before the audio system starts and destroyed
// after it has stopped. Everything here is used with the GlobalStateLock held
// (UI thread, media loader, deck worker). The audio thread reads the deck
// pointers only under DeckSwapLock, which it holds for one render callback and
// which a replacement holds only around the swap of a pointer; so an ejected
// deck is destroyed only once the mixer can no longer see it.
#include <array>
#include <mutex>

#include "engine/deck.h"
#include "engine/global_state_lock.h"
#include "pluginhost/heap_buf.h"

namespace engine {

constexpr int kDeckCount = 2;
constexpr int kDeckA = 0;
constexpr int kDeckB = 1;

// The playlist's internal clipboard: rows as text in the playlist format.
using TrackClipboard = HeapBuf;

struct Player {
  // Always two decks, never null while the player exists. Replaced only with
  // both the GlobalStateLock and DeckSwapLock held.
  std::array<Deck*, kDeckCount> decks{};
  TrackClipboard* trackClipboard = nullptr;  // owned; null until the first cut or copy
  bool playLatchA = false;
  bool playLatchB = false;

  bool& PlayLatch(int deckIndex) { return deckIndex == kDeckA ? playLatchA : playLatchB; }
};

// Makes the Player with two fresh decks and publishes it as ThePlayer(). When
// one exists already it is returned unchanged.
Player* CreatePlayer();
// The published player, or null.
Player* ThePlayer();
// The deck at index 0 or 1 of ThePlayer(), or null. GlobalStateLock held.
Deck* DeckAt(int deckIndex);
// Frees the clipboard, destroys the decks last to first and frees the record.
// Call after the audio system has stopped and the media loader's job has been
// aborted (MediaLoaderShutdownForExit). Takes the GlobalStateLock itself to
// unpublish the player, so a job that still reaches its hand-over finds none.
void DestroyPlayer();
// Destroys both decks, last to first (part of DestroyPlayer).
void DeleteAllDecks(Player& player);

// Replaces a deck that is not busy by a fresh one with steps (read before the
// GlobalStateLock was taken, see ReadDeckSteps) and destroys the old deck; a
// busy deck stays. GlobalStateLock held.
void EjectDeck(int deckIndex, const DeckSteps& steps);
// The same, but the old deck (null when none was replaced) is the caller's,
// to destroy with DestroyDeck once the GlobalStateLock is released: closing
// its files and freeing its memory can take long on a busy disk, and the
// other deck's worker must not wait for it. GlobalStateLock held.
[[nodiscard]] Deck* EjectDeckForLaterDestruction(int deckIndex, const DeckSteps& steps);
// The same with the steps read now, from the settings file: for callers that
// may read it (never the UI thread with the lock held).
void EjectDeck(int deckIndex);
// Puts fresh (owned from then on) in the place of the deck at deckIndex and
// returns the deck it replaced, for the caller to destroy, outside the
// GlobalStateLock where it can: the mixer can no longer reach it. Null, with
// fresh still the caller's, when that deck is busy or there is no player.
// GlobalStateLock held.
Deck* ReplaceIdleDeck(int deckIndex, Deck* fresh);
inline void EjectDeckA() { EjectDeck(kDeckA); }
inline void EjectDeckB() { EjectDeck(kDeckB); }

bool IsDeckBusy(int deckIndex);
inline bool IsDeckABusy() { return IsDeckBusy(kDeckA); }
inline bool IsDeckBBusy() { return IsDeckBusy(kDeckB); }
bool IsAnyDeckBusy();

// Frees the current clipboard and keeps buffer (owned from now on; may be
// null). GlobalStateLock held.
void SetTrackClipboard(TrackClipboard* buffer);

// Held by the mixer for one callback and by a deck replacement around the
// pointer swap. Lock order: GlobalStateLock, then this, then DeckQueueLock.
DeckMutex& DeckSwapLock();

}  // namespace engine
