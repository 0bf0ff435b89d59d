#pragma once
// The staff roll after the final win: the roll scrolls up by itself to its end, the player may
// drag it, and once it has rested at its end for more than 2 seconds a tap fades out to
// "StartUp".
#include "core/AudioControllor.h"
#include "core/FadeControllor.h"
#include "engine/ui/Text.h"

/// The staff roll scene component.
class StaffRollSC : public engine::Component {
 public:
  /// Lowest position a drag can pull the roll down to.
  static constexpr float kLowestY = -800;
  engine::Ref<engine::Text> TextBase;
  /// Carries the roll and is moved.
  engine::Ref<engine::GameObject> BasePlane;
  engine::Ref<AudioControllor> AudioObj;
  engine::Ref<FadeControllor> Fdc;
  engine::Vector3 Pos;
  engine::Vector3 mPos;
  engine::Vector3 Dpos, Npos;
  int FadeStatus = 1;
  /// Marker at the end of the roll.
  engine::Ref<engine::GameObject> EndObject;
  /// 0 scrolling by itself, 1 dragged.
  int Status = 0;
  /// Highest position of the roll.
  float EndLine = 0;
  /// Seconds spent at the end of the roll.
  float tmm = 0;
  float screen_y = 0;

  void Start() override;
  void Update() override;

 private:
  engine::Vector3 PointerWorld();
};
