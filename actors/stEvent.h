// The event that triggers an action record: its kind and the fields of that
// kind. Stored as 36 bytes inside the record (bytes 36-71); which bytes mean
// what depends on the kind, so the reader decodes only the kind's own fields
// and leaves the others zero. Texts are always zero-terminated here.
#ifndef TVK_ACTORS_STEVENT_H
#define TVK_ACTORS_STEVENT_H

#include <cstdint>

struct stEvent {
  static constexpr int kStoredSize = 36;
  static constexpr int kKeyListSize = 12;
  // Longest name of each kind, in characters.
  static constexpr int kNameLength = 31;
  static constexpr int kCollisionNameLength = 29;

  stEvent() = default;
  // Copies the kind and only the fields of that kind; the target keeps the
  // rest (records built by editing rely on that).
  stEvent& operator=(const stEvent& other);
  stEvent(const stEvent& other) { *this = other; }

  // Decodes the 36 stored bytes.
  void FromBytes(const unsigned char* bytes);
  // Zeroes every field, kind included.
  void Clear();

  int32_t kind = -1;  // -1 freshly constructed, 0 after a reset
  // Kinds 1, 2, 8, 43, 45: animation, path, timer, sender clone or collided
  // actor name; kind 7: the collided actor name (at most 29 characters).
  char name[kNameLength + 1] = {};
  uint8_t side = 0;            // kind 7: 0 any, 1 top ... 6 left or right
  uint8_t oncePerContact = 0;  // kind 7
  int32_t keyCode = 0;         // kinds 9, 10 (416-419 stand for the list)
  uint8_t noRepeat = 0;        // kinds 9, 10
  uint16_t keys[kKeyListSize] = {};  // kinds 9, 10; a 0 ends the list
  int32_t words[3] = {};       // kinds 3, 4, 5, 11, 12: two; kind 13: three
  uint8_t button = 0;          // kinds 3, 4, 11, 12: 1 left, 2 middle, 3 right
  uint8_t drag = 0;            // kind 11: a record that ran asks to drag
};

#endif
