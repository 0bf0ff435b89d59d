#pragma once
// Static labels filled from the system texts when their object is created: StringSet converts
// the row's markup into a rich text label, StringSetText copies the row into a plain label.
#include <string>

#include "core/PublicValeSc.h"
#include "engine/ui/Text.h"
#include "story/ScriptText.h"

/// A rich text label showing a system text; only line breaks of the markup take effect.
class StringSet : public engine::Component, public ScriptTextBuffers {
 public:
  engine::Ref<PublicValeSc> Pvc;
  /// System-table key, set on the scene object.
  std::string ID_Name;
  engine::Ref<engine::Text> tm;

  void Start() override;
  /// Converts system row n in the current language: characters and line breaks are kept, the
  /// speed, animation and pause commands are dropped with their arguments.
  std::string ScriptThaw(int n);
};

/// A plain text label showing a system text as it is.
class StringSetText : public engine::Component {
 public:
  engine::Ref<PublicValeSc> Pvc;
  /// System-table key, set on the scene object.
  std::string ID_Name;
  engine::Ref<engine::Text> tm;

  void Start() override;
};

/// Index of the first system row with that key, or -1.
int FindSystemRow(const std::string& key);
/// The global state of the run (null before start-up).
PublicValeSc* GlobalState();
