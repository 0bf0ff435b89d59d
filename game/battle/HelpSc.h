#pragma once
// The hidden tuning panel of the logo screen: holding a finger on the screen for 201 frames in
// all opens a canvas of rows with up and down buttons that edit the per-stage fighter tables of
// the global state and the debug switch. On the first run it fills the tables from the fighter
// templates.
#include <array>
#include <string>
#include <vector>

#include "core/PublicValeSc.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/LogoSc.h"

/// The tuning panel's component (on the logo screen's object).
class HelpSc : public engine::Component {
 public:
  /// Value labels by row index (at least 19; label 11 is not written).
  static constexpr int kLabels = 19;
  /// Held frames that open the panel.
  static constexpr int kOpenFrames = 201;

  engine::Ref<LogoSc> ls;
  engine::Ref<engine::GameObject> Can;
  std::vector<engine::Ref<engine::Text>> P_HP_Text;
  engine::Ref<PublicValeSc> Pvc;
  engine::Ref<engine::EventSystem> ev;
  /// Template of the player fighter.
  std::string Pl_O;
  /// Templates of the rival fighter of each stage.
  std::array<std::string, 5> En_O;
  int status = 0;
  int rep = 0;
  int TapCount = 0;
  int count = 0;
  int StageNo = 0;
  int EditStage = 0;
  int LR_Check = 0;
  engine::Vector3 mPos, Dpos;

  void Start() override;
  void Update() override;
  /// Writes every value label from the current values.
  void DrawScreen();

 private:
  /// Fills the per-stage tables from copies of the fighter templates.
  void FillTables();
  void Act();
  void Step(const std::string& tag, bool up);
};
