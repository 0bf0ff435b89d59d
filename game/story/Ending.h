#pragma once
// The ending's scenery, the drifting flower petals of the story and ending pictures, and the
// self-contained result screen.
#include <string>
#include <vector>

#include "core/FadeControllor.h"
#include "core/PublicValeSc.h"
#include "engine/anim/Animation.h"
#include "engine/ui/Text.h"

/// Two layers of the ending picture sliding sideways in a loop, the background fifteen times
/// faster than the foreground.
class MirelEndDemo : public engine::Component {
 public:
  engine::Ref<engine::GameObject> MirelEndBg, MirelEndFt;
  engine::Vector3 BgPos, FtPos;

  void Start() override;
  void Update() override;
};

/// A petal that circles with radius 6 around a centre drifting in a straight line, and removes
/// itself after 3 seconds. The two kinds drift in opposite horizontal directions.
class PetalDrift : public engine::Component {
 public:
  engine::Vector3 pos;
  engine::Vector3 AddVec;
  float angle = 0;
  engine::Ref<engine::Animator> ani;

  void Start() override;
  void Update() override;

 protected:
  /// Range of the horizontal drift per frame.
  PetalDrift(float minX, float maxX) : minX_(minX), maxX_(maxX) {}

 private:
  float minX_, maxX_;
};

/// A petal drifting to the right.
class MirelP_Sc : public PetalDrift {
 public:
  MirelP_Sc() : PetalDrift(-1, 8) {}
};

/// A petal drifting to the left.
class SovaniP_Sc : public PetalDrift {
 public:
  SovaniP_Sc() : PetalDrift(-8, -1) {}
};

/// The result screen: the winner's pose and caption, then "LogoScene" on a tap.
class Result_sc : public engine::Component {
 public:
  engine::Ref<engine::Animator> ani;
  engine::Ref<engine::Text> txt;
  /// State names of the player's win and of each rival's win.
  std::string P_Win;
  std::vector<std::string> E_Win;
  /// Captions of the player's win and of each rival's win.
  std::string P_str;
  std::vector<std::string> E_str;
  engine::Ref<PublicValeSc> Pvc;
  engine::Ref<FadeControllor> Fdc;
  int status = 0;

  void Start() override;
  void Update() override;
};
