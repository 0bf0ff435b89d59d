#include "engine/core/Object.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {
// Slots free for reuse (a plain vector: only Register and Unregister use it), and the live objects.
std::vector<uint32_t>& FreeSlots() {
  static auto* free = new std::vector<uint32_t>;  // never freed, like the slots
  return *free;
}
size_t live = 0;
}  // namespace

Object::Object() : id_(ObjectDB::Register(this)) {}
Object::~Object() { ObjectDB::Unregister(id_); }

ObjectId ObjectDB::Register(Object* object) {
  uint32_t index;
  if (!FreeSlots().empty()) {
    index = FreeSlots().back();
    FreeSlots().pop_back();
  } else {
    if (slotCount_ + 1 >= slotCapacity_) {
      const uint32_t capacity = slotCapacity_ ? slotCapacity_ * 2 : 1024;
      auto* grown = new Slot[capacity];
      if (slots_) std::copy(slots_, slots_ + slotCount_, grown);
      delete[] slots_;
      slots_ = grown, slotCapacity_ = capacity;
    }
    if (slotCount_ == 0) slotCount_ = 1;  // slot 0 is never used
    index = slotCount_++;
    slots_[index] = {};
  }
  slots_[index].object = object;
  ++live;
  return {index, slots_[index].generation};
}

void ObjectDB::Unregister(ObjectId id) {
  if (id.index == 0 || id.index >= slotCount_) return;
  Slot& s = slots_[id.index];
  if (s.generation != id.generation) return;
  s.object = nullptr;
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  FreeSlots().push_back(id.index);
  --live;
}

size_t ObjectDB::LiveCount() { return live; }

}  // namespace engine
