// KrResourceFactory: turns one record body of the resource file into a
// resource of the right class. Only the kinds the resource file carries can
// be made this way (sprite 2, font 5, text data 7, binary data 8); canvases
// and boxes are built directly by their users.
//
// The record readers are kept in a table by kind. Text and binary data are
// built in; the sprite and font classes enter theirs with SetReader (for
// instance from a static initialiser in their own source file).
#ifndef TVK_SPRITE_KRRESOURCEFACTORY_H
#define TVK_SPRITE_KRRESOURCEFACTORY_H

#include <stdint.h>

class KrResource;
struct tvkRWops;

// Reads one record body of its kind from stream (size: bytes of the
// uncompressed body). Returns null, having read at most the body, when the
// body is malformed; never allocates more than the stream can back.
typedef KrResource* (*KrResourceReader)(uint32_t size, tvkRWops* stream);

class KrResourceFactory {
 public:
  // The one instance, made on first use.
  static KrResourceFactory* Instance();
  // Clears the instance pointer: the next Instance() makes a new one.
  virtual ~KrResourceFactory();

  // A resource from the record body the stream is positioned on; null (and
  // nothing read) for a type without a reader, null for a malformed body.
  virtual KrResource* Create(uint32_t type, uint32_t size, tvkRWops* stream);

  // Enters the reader of a file-borne kind (2, 5, 7 or 8); other types are
  // refused (false). A null reader removes the entry.
  static bool SetReader(uint32_t type, KrResourceReader reader);
  static KrResourceReader GetReader(uint32_t type);

 private:
  KrResourceFactory() {}
};

#endif
