// KrResourceFactory: the table of record readers by resource kind.
#include "sprite/KrResourceFactory.h"

#include "sprite/KrBinaryDataResource.h"
#include "sprite/KrResource.h"
#include "sprite/KrTextDataResource.h"

namespace {

KrResourceFactory* instance = 0;

// Indexed by record type. Plain data, so it is filled before any static
// initialiser of another file can enter a reader.
const uint32_t kReaderSlots = 9;
KrResourceReader readers[kReaderSlots] = {
    0, 0, 0, 0, 0, 0, 0, &KrTextDataResource::ReadRecord, &KrBinaryDataResource::ReadRecord};

bool IsFileBorne(uint32_t type) {
  return type == KrResource::kSprite || type == KrResource::kFont ||
         type == KrResource::kTextData || type == KrResource::kBinaryData;
}

}  // namespace

KrResourceFactory* KrResourceFactory::Instance() {
  if (!instance) instance = new KrResourceFactory();
  return instance;
}

KrResourceFactory::~KrResourceFactory() {
  if (instance == this) instance = 0;
}

KrResource* KrResourceFactory::Create(uint32_t type, uint32_t size, tvkRWops* stream) {
  KrResourceReader reader = GetReader(type);
  if (!reader || !stream) return 0;
  return reader(size, stream);
}

bool KrResourceFactory::SetReader(uint32_t type, KrResourceReader reader) {
  if (!IsFileBorne(type)) return false;
  readers[type] = reader;
  return true;
}

KrResourceReader KrResourceFactory::GetReader(uint32_t type) {
  return IsFileBorne(type) ? readers[type] : 0;
}
