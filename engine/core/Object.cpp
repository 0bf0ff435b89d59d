#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used
  std::vector<uint32_t> free;
  size_t live = 0;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

Object::Object() : id_(ObjectDB::Register(this)) {}
Object::~Object() { ObjectDB::Unregister(id_); }

ObjectId ObjectDB::Register(Object* object) {
  auto& t = table();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  t.slots[index].object = object;
  ++t.live;
  return {index, t.slots[index].generation};
}

void ObjectDB::Unregister(ObjectId id) {
  auto& t = table();
  if (id.index == 0 || id.index >= t.slots.size()) return;
  Slot& s = t.slots[id.index];
  if (s.generation != id.generation) return;
  s.object = nullptr;
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  t.free.push_back(id.index);
  --t.live;
}

Object* ObjectDB::Resolve(ObjectId id) {
  auto& t = table();
  if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

size_t ObjectDB::LiveCount() { return table().live; }

}  // namespace engine
