// The builtins' static result areas: one area per builtin that answers a
// text or a record, in script memory so that the pointer a script gets
// reaches it, made on first use and overwritten by the next call. They are
// never released: a script may keep a pointer into one for as long as it
// likes and still read script memory that is the area's.
#ifndef TVK_SCRIPT_BUILTINRESULTAREAS_H
#define TVK_SCRIPT_BUILTINRESULTAREAS_H

#include <cstdint>

#include "interpreter/script_embedding.h"

class BuiltinResultAreas {
 public:
  // Sizes of the fixed areas.
  enum {
    kKeyStateSize = 440,
    kKeyNameSize = 256,
    kAnimationNameSize = 33,
    kTimeSize = 36,  // stTime: nine 32-bit fields
    kOwnerSize = 128,
    kHardwareIdSize = 20
  };

  // The native bytes of each area (null when script memory is full), and
  // its script address through AddressOf.
  static unsigned char* KeyState();
  static unsigned char* KeyName();
  static unsigned char* AnimationName();
  static unsigned char* Time();
  static unsigned char* Owner();
  static unsigned char* HardwareId();

  // The colliding-blocks area with room for at least `bytes`; its contents
  // are undefined. It grows and never shrinks; an outgrown area is kept (a
  // script may hold its address) and zeroed, so it reads as empty blocks.
  // Null when script memory is full.
  static unsigned char* CollisionArray(uint32_t bytes);

  // A pointer to the text held in an area: {area, area, area + length + 1}.
  static ptr_t TextPointer(const unsigned char* area);
  // A pointer covering `size` bytes of an area.
  static ptr_t AreaPointer(const unsigned char* area, uint32_t size);
};

#endif
