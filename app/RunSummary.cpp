/*
 * Builds the end-of-run text from trace events counted while the game runs. The constructor
 * registers Note as a trace listener, and Note keeps the last frame, the active scene, the scenes
 * visited and the wins and losses per duel. Text only reads these, and adds the score and the file
 * locations as they are when it is called.
 */
#include "app/RunSummary.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Trace.h"
#include "engine/platform/Application.h"

namespace velmora {

RunSummary::RunSummary() {
  // The listener captures this, so the destructor has to remove it before the object goes.
  listener_ = engine::Trace::AddListener([this](const nlohmann::ordered_json& e) { Note(e); });
}

RunSummary::~RunSummary() { engine::Trace::RemoveListener(listener_); }

void RunSummary::Note(const nlohmann::ordered_json& e) {
  // An event without a frame number leaves the last known one in place.
  frame_ = e.value("frame", frame_);
  const std::string type = e.value("type", "");
  if (type == "scene" && e.value("mode", "") == "single") {
    scene_ = e.value("name", "");
    // Coming back to a scene changes the active one but adds no second entry to the list.
    if (std::find(scenes_.begin(), scenes_.end(), scene_) == scenes_.end()) scenes_.push_back(scene_);
  } else if (type == "analytics") {
    // The duel's stage index (0 to 4) comes with the battle's level events.
    const std::string event = e.value("event", "");
    auto level = e.find("level");
    // Both checks come before the stage is used as an index: events with no integer level, or with
    // one outside the array, are not counted.
    if (level == e.end() || !level->is_number_integer()) return;
    long long stage = level->get<long long>();
    if (stage < 0 || stage >= static_cast<long long>(duels_.size())) return;
    if (event == "level_complete") ++duels_[static_cast<size_t>(stage)].won;
    if (event == "level_fail") ++duels_[static_cast<size_t>(stage)].lost;
  }
}

std::string RunSummary::Text(const std::string& dataDir, const std::string& logFile) const {
  std::string text = "velmora: the run ended in " + (scene_.empty() ? std::string("no scene") : scene_) + " at frame " +
                     std::to_string(frame_) + "\n  scenes: ";
  for (size_t i = 0; i < scenes_.size(); ++i) text += (i ? ", " : "") + scenes_[i];
  text += "\n";
  for (size_t i = 0; i < duels_.size(); ++i) {
    const Duel& d = duels_[i];
    // Two losses and one win read "lost 2, then won"; three wins alone read "won 3 times". Stage 0
    // is printed as duel 1.
    std::string how;
    if (d.lost > 0) how = "lost " + std::to_string(d.lost);
    if (d.won > 0) how += (how.empty() ? "" : ", then ") + std::string("won");
    if (d.won > 1) how += " " + std::to_string(d.won) + " times";
    text += "  duel " + std::to_string(i + 1) + ": " + (how.empty() ? "not fought" : how) + "\n";
  }
  // The score is taken from the trace's state at this moment, not from the events, and printed as
  // JSON text.
  nlohmann::ordered_json state = engine::Trace::State();
  auto score = state.find("Score");
  text += "  score: " + (score != state.end() ? score->dump() : std::string("none")) + "\n";
  std::string saves;
  std::error_code ec;
  // With an error code, exists does not throw; a file that cannot be examined is left out like a
  // missing one.
  for (const char* name : {"settings.json", "xplayerprefs.sav", "cloud.sqlite", "leaderboard.json"})
    if (std::filesystem::exists(dataDir + "/" + name, ec)) saves += (saves.empty() ? "" : ", ") + std::string(name);
  text += "  saves: " + dataDir + " (" + (saves.empty() ? std::string("nothing saved") : saves) + ")\n";
  text += "  log: " + (logFile.empty() ? std::string("none was written") : logFile) + "\n";
  const std::string& overlay = engine::Application::assetOverlayPath();
  text += "  assets: " + engine::Application::assetPath() +
          (overlay.empty() ? std::string() : " (built ones from " + overlay + ")") + "\n";
  return text;
}

}  // namespace velmora
