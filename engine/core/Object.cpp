#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {
// Slots free for reuse, and the live objects (set up before anything runs, like the slots).
VELMORA_VECTOR_CONSTINIT std::vector<uint32_t> freeSlots;
constinit size_t live = 0;
}  // namespace

Object::Object() : id_(ObjectDB::Register(this)) {}
Object::~Object() { ObjectDB::Unregister(id_); }

ObjectId ObjectDB::Register(Object* object) {
  if (slots_.empty()) slots_.push_back({});  // slot 0
  uint32_t index;
  if (!freeSlots.empty()) {
    index = freeSlots.back();
    freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].object = object;
  ++live;
  return {index, slots_[index].generation};
}

void ObjectDB::Unregister(ObjectId id) {
  if (id.index == 0 || id.index >= slots_.size()) return;
  Slot& s = slots_[id.index];
  if (s.generation != id.generation) return;
  s.object = nullptr;
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  freeSlots.push_back(id.index);
  --live;
}

size_t ObjectDB::LiveCount() { return live; }

}  // namespace engine
