#pragma once
// The game's advert manager. For now only the continue bonus crosses scenes through it.

/// The advert manager of the game.
class GameAdManager {
 public:
  /// Set when a rewarded video was watched to the end; the next duel grants 100 extra hit points.
  static inline bool WatchAd = false;
};
