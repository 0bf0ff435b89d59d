/*
 * Builds clips and controllers from JSON, keeps them by name in one process-wide library, and
 * poses objects from them. A lookup that misses pulls in further animation files until the name
 * turns up or none is left. Animators register their ids in Awake, and a hook in the Animate phase
 * steps them: layer time moves on, the pose is written to transforms and components, then the
 * events passed in that step are sent.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"

namespace engine {

// ---- tracks and clips ----

float AnimationTrack::Sample(float t) const {
  // Keys must be in time order. The early returns leave t strictly between the first and last key,
  // so the search below finds a key that has one before it.
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // First key later than t. Of several keys at one time the last wins, which lets a track jump:
  // with keys (0, 0), (1, 0), (1, 5), (2, 5), t = 1 gives 5.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  if (stepped() || b.time <= a.time) return a.value;
  return a.value + (b.value - a.value) * (t - a.time) / (b.time - a.time);
}

const std::string& AnimationTrack::SampleText(float t) const {
  static const std::string empty;
  if (keys.empty()) return empty;
  // Starting from the first key means that a time before it gives its text.
  const Keyframe* k = &keys.front();
  for (auto& key : keys)
    if (key.time <= t) k = &key;
  return k->text;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
    Log::Error("animation clip without a name");
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  clip->name = j["name"].get<std::string>();
  clip->length = j.value("length", 1.0f);
  // Advance divides by the length, so zero and negatives are replaced by 1 second; the negated
  // test also catches NaN.
  if (!(clip->length > 0)) {
    Log::Error("animation clip " + clip->name + ": length must be positive");
    clip->length = 1;
  }
  clip->loop = j.value("loop", false);
  if (auto it = j.find("tracks"); it != j.end() && it->is_array()) {
    for (auto& t : *it) {
      if (!t.is_object()) continue;
      AnimationTrack track;
      track.path = t.value("path", "");
      track.property = t.value("property", "");
      if (auto k = t.find("keys"); k != t.end() && k->is_array())
        for (auto& key : *k) {
          if (!key.is_array() || key.size() < 2 || !key[0].is_number()) continue;
          Keyframe kf;
          kf.time = key[0].get<float>();
          if (key[1].is_number())
            kf.value = key[1].get<float>();
          else if (key[1].is_boolean())
            kf.value = key[1].get<bool>() ? 1.0f : 0.0f;
          else if (key[1].is_string())
            kf.text = key[1].get<std::string>();
          track.keys.push_back(kf);
        }
      // Sample searches by time and needs sorted keys. The stable sort keeps keys of equal time in
      // file order.
      std::stable_sort(track.keys.begin(), track.keys.end(),
                       [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
      clip->tracks.push_back(std::move(track));
    }
  }
  if (auto it = j.find("events"); it != j.end() && it->is_array()) {
    for (auto& e : *it) {
      if (!e.is_object()) continue;
      AnimationEvent ev;
      ev.time = e.value("time", 0.0f);
      ev.function = e.value("function", "");
      if (auto a = e.find("argument"); a != e.end()) ev.argument = a->is_string() ? a->get<std::string>() : a->dump();
      clip->events.push_back(ev);
    }
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  return clip;
}

// The pointer aims into states, so that vector must not change while an animator holds it. With
// duplicate names the first state wins.
const AnimatorState* AnimatorLayer::FindState(const std::string& n) const {
  for (auto& s : states)
    if (s.name == n) return &s;
  return nullptr;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j) {
  if (!j.is_object() || !j.contains("name")) {
    Log::Error("animator controller without a name");
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  c->name = j.value("name", "");
  if (auto it = j.find("layers"); it != j.end() && it->is_array()) {
    for (auto& l : *it) {
      AnimatorLayer layer;
      layer.name = l.value("name", "Base Layer");
      layer.defaultState = l.value("default", "");
      if (auto s = l.find("states"); s != l.end() && s->is_array())
        for (auto& st : *s) {
          AnimatorState state;
          state.name = st.value("name", "");
          state.speed = st.value("speed", 1.0f);
          if (auto cl = st.find("clip"); cl != st.end()) {
            if (cl->is_object())
              state.clip = AnimationClip::FromJson(*cl);
            else if (cl->is_string())
              state.clip = AnimationLibrary::Clip(cl->get<std::string>());
          }
          // A state without a usable clip gets an empty one, 1 second long: it can be played and
          // its time runs on, but it moves nothing.
          if (!state.clip) {
            auto empty = std::make_shared<AnimationClip>();
            empty->name = state.name;
            state.clip = empty;
          }
          layer.states.push_back(std::move(state));
        }
      // A default that names no state is kept as it is, and the layer then stands idle until Play.
      if (layer.defaultState.empty() && !layer.states.empty()) layer.defaultState = layer.states.front().name;
      c->layers.push_back(std::move(layer));
    }
  }
  return c;
}

// ---- library ----

namespace {
struct Library {
  std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> clips;
  std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> controllers;
  bool listed = false;
  // The game's animation files not read yet, the smallest first.
  std::vector<std::filesystem::path> unread;
};
Library& lib() {
  static Library l;
  return l;
}

// The JSON files of a directory, by name.
std::vector<std::filesystem::path> JsonFiles(const std::string& dir) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::is_directory(dir, ec)) return files;
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // Directory iteration has no set order. Sorting fixes which file LoadDirectory reads last, and
  // so whose clip stays when two share a name.
  std::sort(files.begin(), files.end());
  return files;
}

// One file's clips, and its controllers to be made (they may name clips of any file).
void ReadFile(const std::filesystem::path& f, std::vector<nlohmann::json>& controllers) {
  auto text = ReadFileBounded(f.string());
  nlohmann::json j = text ? ParseJson(*text, f.string()) : nlohmann::json();
  if (!j.is_object()) {
    Log::Error("animation data " + f.string() + " is not a JSON object");
    return;
  }
  if (auto c = j.find("clips"); c != j.end() && c->is_array())
    for (auto& cj : *c)
      if (auto clip = AnimationClip::FromJson(cj)) lib().clips[clip->name] = clip;
  if (auto c = j.find("controllers"); c != j.end() && c->is_array())
    for (auto& cj : *c) controllers.push_back(cj);
}

void MakeControllers(const std::vector<nlohmann::json>& controllers) {
  for (auto& cj : controllers)
    if (auto ctl = AnimatorController::FromJson(cj)) lib().controllers[ctl->name] = ctl;
}

// The game's animation files are read as their names are asked for, the smallest file first
// (the start-up logo's is the smallest), so that the first frame does not wait for every
// scene's animations. A controller naming a clip of a file not read yet reads on.
bool ReadNextFile() {
  Library& l = lib();
  if (!l.listed) {
    l.listed = true;
    std::vector<std::pair<uintmax_t, std::filesystem::path>> bySize;
    for (auto& f : JsonFiles(Application::assetPath() + "/anim")) {
      std::error_code ec;
      // When the size cannot be read, file_size returns the largest uintmax_t, so that file sorts
      // last.
      bySize.emplace_back(std::filesystem::file_size(f, ec), f);
    }
    std::stable_sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : bySize) l.unread.push_back(entry.second);
  }
  if (l.unread.empty()) return false;
  // The path is copied and taken off the list before reading: a controller in this file may name a
  // clip of another, which calls ReadNextFile again from inside MakeControllers, and that nested
  // call must not meet this file.
  const std::filesystem::path f = l.unread.front();
  l.unread.erase(l.unread.begin());
  std::vector<nlohmann::json> controllers;
  ReadFile(f, controllers);
  MakeControllers(controllers);
  return true;
}

// Reads one more file after each miss and looks again. The unread list shrinks with each read, so
// the loop ends; an unknown name costs reading all that remain, and later misses are plain
// lookups.
template <typename Map>
typename Map::mapped_type Find(Map& map, const std::string& name) {
  for (;;) {
    if (auto it = map.find(name); it != map.end()) return it->second;
    if (!ReadNextFile()) return nullptr;
  }
}
}  // namespace

void AnimationLibrary::LoadDirectory(const std::string& dir) {
  std::vector<nlohmann::json> controllers;
  for (auto& f : JsonFiles(dir)) ReadFile(f, controllers);
  // Controllers after every clip so that they may name clips of any file.
  MakeControllers(controllers);
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Clip(const std::string& name) {
  auto clip = Find(lib().clips, name);
  if (!clip) Log::Error("no animation clip named \"" + name + "\"");
  return clip;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(const std::string& name) {
  auto controller = Find(lib().controllers, name);
  if (!controller) Log::Error("no animator controller named \"" + name + "\"");
  return controller;
}

void AnimationLibrary::AddClip(std::shared_ptr<const AnimationClip> clip) {
  // The pointer is moved from only after clip->name has picked the entry, so the name is still
  // readable here.
  if (clip) lib().clips[clip->name] = std::move(clip);
}

void AnimationLibrary::AddController(std::shared_ptr<const AnimatorController> controller) {
  if (controller) lib().controllers[controller->name] = std::move(controller);
}

// ---- animator ----

namespace {
std::vector<ObjectId>& liveAnimators() {
  static std::vector<ObjectId> v;
  return v;
}
}  // namespace

Animator::~Animator() {
  auto& v = liveAnimators();
  std::erase(v, instanceId());
}

void Animator::Awake() {
  liveAnimators().push_back(instanceId());
  if (Engine* e = Engine::Current(); e && !e->HasHook(Phase::Animate, "animators"))
    e->SetHook(Phase::Animate, "animators", &Animator::AdvanceAll);
  EnsureLayers();
}

void Animator::AdvanceAll() {
  // The copy also keeps the loop valid when an event destroys an animator, whose id is then
  // skipped if it no longer resolves.
  auto ids = liveAnimators();  // animators may be created by events
  for (ObjectId id : ids) {
    auto* a = static_cast<Animator*>(ObjectDB::Resolve(id));
    if (a && a->isActiveAndEnabled() && !a->gameObject()->destroyPending()) a->Advance(Time::deltaTime);
  }
}

// Rebuilds the layers when the controller was swapped, dropping their states and times. builtFor_
// shares ownership of the old controller, so the state pointers in layers_ stay valid between the
// swap and the rebuild.
void Animator::EnsureLayers() {
  if (builtFor_ == controller && !layers_.empty()) return;
  builtFor_ = controller;
  layers_.clear();
  if (!controller) return;
  for (auto& l : controller->layers) {
    LayerState ls;
    ls.state = l.FindState(l.defaultState);
    layers_.push_back(ls);
  }
}

int Animator::layerCount() const { return controller ? static_cast<int>(controller->layers.size()) : 0; }

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
  EnsureLayers();
  if (!controller) {
    Log::Warning("Animator on " + name() + " has no controller; cannot play " + state);
    return;
  }
  int found = -1;
  const AnimatorState* st = nullptr;
  for (int i = 0; i < static_cast<int>(controller->layers.size()); ++i) {
    if (layer >= 0 && i != layer) continue;
    if ((st = controller->layers[i].FindState(state))) {
      found = i;
      break;
    }
  }
  if (!st) {
    Log::Warning("Animator on " + name() + ": state \"" + state + "\" could not be found");
    return;
  }
  LayerState& ls = layers_[found];
  // Negative infinity is the default argument. Asking for the current state again then changes
  // nothing, even when its clip has run to the end.
  if (std::isinf(normalizedTime) && normalizedTime < 0) {
    if (ls.state == st) return;
    normalizedTime = 0;
  }
  // Just records the start; the pose changes with the next Advance or Evaluate. A time of 0.5 on a
  // 2 second clip starts at second 1.
  ls.state = st;
  ls.normalizedTime = normalizedTime;
  ls.fresh = true;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  // layers_ is empty until EnsureLayers has run, and this const method cannot build it, so an
  // early call gets the default info.
  if (layer < 0 || layer >= static_cast<int>(layers_.size()) || !layers_[layer].state) return info;
  const LayerState& ls = layers_[layer];
  info.name = ls.state->name;
  info.normalizedTime = ls.normalizedTime;
  info.length = ls.state->clip ? ls.state->clip->length : 0;
  info.loop = ls.state->clip && ls.state->clip->loop;
  info.speed = ls.state->speed;
  return info;
}

bool Animator::GetBool(const std::string& n) const {
  auto it = bools_.find(n);
  return it != bools_.end() && it->second;
}
int Animator::GetInteger(const std::string& n) const {
  auto it = ints_.find(n);
  return it == ints_.end() ? 0 : it->second;
}
float Animator::GetFloat(const std::string& n) const {
  auto it = floats_.find(n);
  return it == floats_.end() ? 0 : it->second;
}

void Animator::Advance(float deltaTime) {
  EnsureLayers();
  // An event handler may destroy this animator; self turns false then.
  Ref<Animator> self(this);
  for (size_t i = 0; i < layers_.size(); ++i) {
    LayerState& ls = layers_[i];
    if (!ls.state || !ls.state->clip) continue;
    const AnimatorState* st = ls.state;
    float length = st->clip->length;
    float before = ls.normalizedTime;
    bool fresh = ls.fresh;
    ls.fresh = false;
    // Counted in clip lengths: 0.5 s at speed 1 and state speed 2 on a 4 s clip adds 0.25.
    ls.normalizedTime += deltaTime * speed * st->speed / length;
    float after = ls.normalizedTime;
    // The pose comes before the events, so handlers see the object at its new time.
    Apply(ls);
    // Time standing still or running backwards fires nothing, except that a fresh state at speed 0
    // sends the events at its start time.
    if (!st->clip->events.empty() && (after > before || fresh)) {
      FireEvents(*st, before * length, after * length, fresh);
      if (!self) return;
    }
  }
}

void Animator::Evaluate() {
  EnsureLayers();
  // Sends no events and leaves fresh set, so the next Advance still fires those at the start.
  for (auto& ls : layers_)
    if (ls.state && ls.state->clip) Apply(ls);
}

void Animator::FireEvents(const AnimatorState& st, float from, float to, bool inclusiveStart) {
  const AnimationClip& clip = *st.clip;
  Ref<Animator> self(this);
  auto fire = [&](const AnimationEvent& ev) {
    if (!gameObject()->SendMessage(ev.function, ev.argument))
      Log::Warning("AnimationEvent '" + ev.function + "' on " + name() + " has no receiver");
    return static_cast<bool>(self);
  };
  if (!clip.loop) {
    for (auto& ev : clip.events) {
      // The range is open at from and closed at to, so two steps that meet at an event fire it
      // once: for an event at 1.0, the step 0.9 to 1.0 fires it and 1.0 to 1.1 does not.
      bool passed = (inclusiveStart ? ev.time >= from : ev.time > from) && ev.time <= to;
      if (passed && !fire(ev)) return;
    }
    return;
  }
  // Looping: walk each cycle the step crossed (bounded, a huge step fires each event once).
  float len = clip.length;
  // Start of the cycle that holds from. With length 2, from 2.5 and to 4.5 it is 2, then 4: an
  // event at 0.3 is skipped at 2.3 and fires at 4.3.
  double cycleStart = std::floor(from / len) * len;
  for (int guard = 0; guard < 4 && cycleStart <= to; ++guard, cycleStart += len)
    for (auto& ev : clip.events) {
      double t = cycleStart + ev.time;
      bool passed = (inclusiveStart ? t >= from : t > from) && t <= to;
      if (passed && !fire(ev)) return;
    }
}

void Animator::Apply(const LayerState& ls) {
  // Callers have checked that state and clip are set. They apply layers in order, so a later layer
  // overwrites an earlier one on the same property.
  const AnimationClip& clip = *ls.state->clip;
  float nt = ls.normalizedTime;
  // A loop keeps the fraction, so 2.25 becomes 0.25, and floor turns -0.25 into 0.75 when time
  // runs backwards.
  float frac = clip.loop ? nt - std::floor(nt) : std::clamp(nt, 0.0f, 1.0f);
  float t = frac * clip.length;
  for (auto& track : clip.tracks) {
    Transform* target = track.path.empty() ? transform() : transform()->Find(track.path);
    if (!target) continue;
    const std::string& p = track.property;
    if (p == "active") {
      target->gameObject()->SetActive(track.Sample(t) >= 0.5f);
      continue;
    }
    if (p.starts_with("position.") || p.starts_with("rotation.") || p.starts_with("scale.")) {
      Vector3* v = p[0] == 'p' ? &target->localPosition : p[0] == 'r' ? &target->localEulerAngles : &target->localScale;
      float val = track.Sample(t);
      switch (p.back()) {
        case 'x': v->x = val; break;
        case 'y': v->y = val; break;
        case 'z': v->z = val; break;
        default: break;
      }
      continue;
    }
    // Sprites go by name, the rest by number. Every Animatable component on the target is offered
    // the value; the result is ignored, as a component without the property just returns false.
    bool text = p == "sprite";
    for (auto& c : target->gameObject()->components())
      if (auto* a = dynamic_cast<Animatable*>(c.get()))
        text ? (void)a->SetAnimatedText(p, track.SampleText(t)) : (void)a->SetAnimatedFloat(p, track.Sample(t));
  }
}

}  // namespace engine
