#pragma once
// The status enumerations of the duel: the stage, the heroine's turn, the rival's turn and the HUD.
#include <cstdint>

/// The stage status of the duel.
enum class STAGE_STATUS : int32_t {
  FIRSTSTAGE = 0,          // start the fade-in
  EARLYSTAGESET = 1,       // wait for the fade to end
  INIT_STAGE = 2,          // build the stage (initial state)
  CHARACTER_IN_WAIT = 3,   // wait for the HUD entrance to finish
  PLAYER_TURN_INIT = 4,    // start a heroine turn
  PLAYER_TURN = 5,         // heroine turn in progress
  ENEMY_TURN_INIT = 6,     // start a rival turn
  ENEMY_TURN = 7,          // rival turn in progress
  PLAYER_WIN = 8,          // won by an ordinary hit
  PLAYER_WIN_RUSH = 9,     // won by the finishing blow after a rush
  PLAYER_LOSE = 10,        // lost
  GAME_ENDWAIT_WIN = 11,   // win animations are playing
  GAME_ENDWAIT_LOSE = 12,  // lose animations are playing
  GAME_ENDWAIT = 13,       // wait for the player to leave the battle
};

/// The heroine's turn status.
enum class P_TURN : int32_t {
  PLAYER_NOTOUCH = 0,
  PLAYER_SYIPE = 1,
  PLAYER_ATTACKCHECK = 2,
  PLAYER_SUCESS = 3,
  PLAYER_WRONG = 4,
  PLAYER_HEAVYDAMAGE = 5,
  PLAYER_CRITICAL = 6,
  PLAYER_SPECIAL_ATTACK = 7,
  PLAYER_AFTERWAIT = 8,
  PLAYER_NEXT_TURN = 9,
  PLAYER_MISS = 10,
  PLAYER_DAMAGE = 11,
  PLAYER_PIYO = 12,
  PLAYER_OUHUKU = 13,
  PLAYER_TODOME = 14,
  PLAYER_PRETODOME = 15,
};

/// Touch state of the rush and the finishing blow.
enum class PlayerRush_Status : int32_t { P_RUSH_NOTOUCH = 0, P_RUSH_SWIPE = 1 };

/// Touch state in the rival's turn.
enum class E_TURN_P : int32_t { PLAYER_NOTOUCH_E = 0, PLAYER_SYIPE_E = 1 };

/// Touch state of the counter-attack window.
enum class E_TURN_RV : int32_t { PLAYER_NOTOUCH_RV = 0, PLAYER_SYIPE_RV = 1, PLAYER_NOINPUT = 2 };

/// The heroine's guard machine in the rival's turn.
enum class PlayerMove_Status : int32_t {
  PLAYER_INPUT = 0,
  PLAYER_GURD = 1,
  PLAYER_DAMAGE = 2,
  PLAYER_REVATTACK = 3,
  PLAYER_ATTACKWAIT = 4,
};

/// The rival's attack machine.
enum class EnemyMove_Status : int32_t {
  ENEMY_PRESET = 0,
  ENEMY_FAKE = 1,
  ENEMY_SET1_4 = 2,
  ENEMY_CRITICALSET = 3,
  ENEMY_DUBBLESET1 = 4,
  ENEMY_DUBBLESET2 = 5,
  ENEMY_ATTACK1_4 = 6,
  ENEMY_CRITICAL_ATTACK = 7,
  ENEMY_DUBBLEATTACK1 = 8,
  ENEMY_DUBBLEATTACK2 = 9,
  ENEMY_ATTACK_WAIT = 10,
  ENEMY_DAMAGE = 11,
};

/// The HUD controller's status.
enum class UI_STATUS : int32_t { INITIALIZE = 0, STAGE_IN = 1, STAGE_START = 2, STAY = 3, WAIT = 4, END = 5 };

/// The guide banner's message.
enum class GUID_MESSAGE : int32_t { HIPPATAKE = 0, SAKERO = 1, NO_TEXT = 2 };
