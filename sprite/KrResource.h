// KrResource: the base of every named piece of game material the sprite
// engine keeps (sprite animations, fonts, canvas bitmaps, boxes, texts, raw
// byte blocks). The vault and the image nodes use resources through this
// interface without knowing their classes; the As* conversions serve as the
// downcasts and answer null for any other class.
#ifndef TVK_SPRITE_KRRESOURCE_H
#define TVK_SPRITE_KRRESOURCE_H

#include <stdint.h>

#include "foundation/FixedPoint.h"
#include "foundation/tvkString.h"

class KrImNode;
class KrPixelMask;
class KrSpriteResource;
class KrCanvasResource;
class KrFontResource;
class KrBoxResource;
class KrTextDataResource;
class KrBinaryDataResource;

class KrResource {
 public:
  // Kind ids: the record type of the resource file and the kind in the
  // vault's key. No class has kind 3.
  enum Kind {
    kSprite = 2,
    kKind3 = 3,
    kCanvas = 4,
    kFont = 5,
    kBox = 6,
    kTextData = 7,
    kBinaryData = 8
  };

  // Empty name, id 0.
  KrResource();
  virtual ~KrResource();

  KrResource(const KrResource&) = delete;
  KrResource& operator=(const KrResource&) = delete;

  virtual int KindId() const = 0;
  virtual const tvkString& KindName() const = 0;

  virtual KrSpriteResource* AsSprite() { return 0; }
  virtual KrResource* AsKind3() { return 0; }
  virtual KrCanvasResource* AsCanvas() { return 0; }
  virtual KrFontResource* AsFont() { return 0; }
  virtual KrBoxResource* AsBox() { return 0; }
  virtual KrTextDataResource* AsTextData() { return 0; }
  virtual KrBinaryDataResource* AsBinaryData() { return 0; }

  // Scale hooks the vault passes on to every resource it holds.
  virtual void PrepareScale(FixedPoint xScale, FixedPoint yScale) {}
  virtual bool HasScaleCache(FixedPoint xScale, FixedPoint yScale) { return false; }
  virtual void DropScaleCache() {}
  // Kept in the interface for its slot; nothing uses it.
  virtual void ReservedHook(int value) {}
  // The collision mask of node in window; null for resources without masks.
  virtual KrPixelMask* GetPixelMask(KrImNode* node, int window) { return 0; }

  // Stores the file part of name (text after the last backslash, else after
  // the last slash) and the id.
  void SetNameAndId(const tvkString& name, uint32_t id);

  const tvkString& Name() const { return name; }
  uint32_t Id() const { return id; }

  // The process-wide kind name of a kind id ("Sprite", "Canvas", "Font",
  // "Box", "TextData", "BinaryData"); an empty string for other ids.
  static const tvkString& NameOfKind(int kind);

 protected:
  tvkString name;
  uint32_t id;
};

#endif
