// The builtins' result areas, bound as host variables of script memory.
#include "script/BuiltinResultAreas.h"

#include <cstring>

namespace {

// An area's native bytes stay null, and its size 0, until script memory binds it.
struct Area {
  script_addr_t address;
  unsigned char* bytes;
  uint32_t size;
};

// Binding happens only on the first successful call, and later calls ignore `size`. A failed bind
// leaves bytes null, so the next call tries again.
unsigned char* FixedArea(Area* area, uint32_t size) {
  if (!area->bytes) {
    area->bytes = static_cast<unsigned char*>(script_bind_host_variable(size, &area->address));
    area->size = area->bytes ? size : 0;
  }
  return area->bytes;
}

Area keyState, keyName, animationName, timeRecord, owner, hardwareId, collisions;

}  // namespace

unsigned char* BuiltinResultAreas::KeyState() { return FixedArea(&keyState, kKeyStateSize); }
unsigned char* BuiltinResultAreas::KeyName() { return FixedArea(&keyName, kKeyNameSize); }
unsigned char* BuiltinResultAreas::AnimationName() {
  return FixedArea(&animationName, kAnimationNameSize);
}
unsigned char* BuiltinResultAreas::Time() { return FixedArea(&timeRecord, kTimeSize); }
unsigned char* BuiltinResultAreas::Owner() { return FixedArea(&owner, kOwnerSize); }
unsigned char* BuiltinResultAreas::HardwareId() { return FixedArea(&hardwareId, kHardwareIdSize); }

// A large enough area is reused. Otherwise the size doubles from the current one, or from 1024,
// until it fits: 3000 bytes goes 1024 → 2048 → 4096. Past 0x40000000 the doubling would overflow,
// so the call gives up. The old area is zeroed only after the new one binds, so a failure leaves
// it intact.
unsigned char* BuiltinResultAreas::CollisionArray(uint32_t bytes) {
  if (collisions.bytes && collisions.size >= bytes) return collisions.bytes;
  uint32_t size = collisions.size ? collisions.size : 1024;
  while (size < bytes) {
    if (size > 0x40000000u) return nullptr;
    size *= 2;
  }
  Area grown = {};
  if (!FixedArea(&grown, size)) return nullptr;
  if (collisions.bytes) memset(collisions.bytes, 0, collisions.size);
  collisions = grown;
  return collisions.bytes;
}

// The area must hold a terminated text. The end lies one past the terminator, so "abc" at address
// A gives {A, A, A+4}.
ptr_t BuiltinResultAreas::TextPointer(const unsigned char* area) {
  script_addr_t address = script_address_of(area);
  uint32_t length = uint32_t(strlen(reinterpret_cast<const char*>(area)));
  return ptr_t{address, address, address + length + 1};
}

ptr_t BuiltinResultAreas::AreaPointer(const unsigned char* area, uint32_t size) {
  script_addr_t address = script_address_of(area);
  return ptr_t{address, address, address + size};
}
