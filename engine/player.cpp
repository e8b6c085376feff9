/*
 * Publishes the engine's one player through an atomic pointer and manages its decks' lives.
 * CreatePlayer and DestroyPlayer take the GlobalStateLock themselves, while the ejecting functions
 * rely on their caller holding it. Decks are built and destroyed outside DeckSwapLock, so a render
 * callback waits for no more than a pointer change.
 */
#include "engine/player.h"

#include <atomic>
#include <memory>

#include "engine/global_state_lock.h"

namespace engine {

namespace {
std::atomic<Player*> thePlayer{nullptr};
}  // namespace

// Allocated once and never deleted, so a thread that takes it during program exit still finds it
// alive.
DeckMutex& DeckSwapLock() {
  static DeckMutex* lock = new DeckMutex(platform::RealTimeLockUse::kAudioAndDeckWorker);
  return *lock;
}

Player* CreatePlayer() {
  std::lock_guard<GlobalStateMutex> global(GlobalStateLock());
  if (Player* existing = thePlayer.load()) return existing;
  Player* player = new Player;
  // Both slots are filled before the store below, so whoever loads a non-null player finds two
  // decks.
  player->decks[kDeckA] = new Deck;
  player->decks[kDeckB] = new Deck;
  std::lock_guard<DeckMutex> swap(DeckSwapLock());
  thePlayer.store(player);
  return player;
}

Player* ThePlayer() { return thePlayer.load(); }

Deck* DeckAt(int deckIndex) {
  Player* player = thePlayer.load();
  if (!player || deckIndex < 0 || deckIndex >= kDeckCount) return nullptr;
  return player->decks[deckIndex];
}

void DeleteAllDecks(Player& player) {
  for (int index = kDeckCount - 1; index >= 0; --index) {
    Deck* deck = nullptr;
    {
      std::lock_guard<DeckMutex> swap(DeckSwapLock());
      deck = player.decks[index];
      player.decks[index] = nullptr;
    }
    DestroyDeck(deck);
  }
}

void DestroyPlayer() {
  std::lock_guard<GlobalStateMutex> global(GlobalStateLock());
  Player* player = nullptr;
  {
    std::lock_guard<DeckMutex> swap(DeckSwapLock());
    // The exchange hands the record to one caller; a second call gets null and frees nothing.
    player = thePlayer.exchange(nullptr);
  }
  if (!player) return;
  delete player->trackClipboard;
  player->trackClipboard = nullptr;
  DeleteAllDecks(*player);
  delete player;
}

void EjectDeck(int deckIndex) { EjectDeck(deckIndex, ReadDeckSteps()); }

void EjectDeck(int deckIndex, const DeckSteps& steps) {
  DestroyDeck(EjectDeckForLaterDestruction(deckIndex, steps));
}

Deck* EjectDeckForLaterDestruction(int deckIndex, const DeckSteps& steps) {
  Deck* current = DeckAt(deckIndex);
  if (!current || current->IsBusy()) return nullptr;
  // The unique_ptr frees the new deck if ReplaceIdleDeck refuses it.
  auto fresh = std::make_unique<Deck>(steps);
  Deck* old = ReplaceIdleDeck(deckIndex, fresh.get());
  if (old) fresh.release();
  return old;
}

Deck* ReplaceIdleDeck(int deckIndex, Deck* fresh) {
  Deck* old = DeckAt(deckIndex);
  if (!old || old->IsBusy()) return nullptr;
  // Not null here: DeckAt found a deck, and the caller's GlobalStateLock keeps DestroyPlayer out.
  Player* player = thePlayer.load();
  std::lock_guard<DeckMutex> swap(DeckSwapLock());
  player->decks[deckIndex] = fresh;
  // The mixer can no longer reach the old deck: it finds decks only under the
  // swap lock, and every callback that began before the swap has ended.
  return old;
}

bool IsDeckBusy(int deckIndex) {
  Deck* deck = DeckAt(deckIndex);
  return deck && deck->IsBusy();
}

bool IsAnyDeckBusy() { return IsDeckBusy(kDeckA) || IsDeckBusy(kDeckB); }

void SetTrackClipboard(TrackClipboard* buffer) {
  Player* player = thePlayer.load();
  if (!player) {
    // Ownership came with the call, so without a player the buffer is freed here.
    delete buffer;
    return;
  }
  delete player->trackClipboard;
  player->trackClipboard = buffer;
}

}  // namespace engine
