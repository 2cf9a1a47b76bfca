// Name look-ups over the event and action kind tables.
#include "actors/ActionKinds.h"

// The keys the name-keyed event tables use to file records that stand for any actor, all actors,
// any animation or any path.
const char* const kAnyActorKey = "Any Actor";
const char* const kAllActorsKey = "All Actors";
const char* const kAnyAnimationKey = "Any Animation";
const char* const kAnyPathKey = "Any Path";

// Each TVK_EVENT_KINDS entry expands to one case that returns its display name, so the switch
// always matches the table; a number the table skips, such as 5, falls to default and gives null.
const char* EventKindName(int32_t kind) {
  switch (kind) {
#define TVK_EVENT_CASE(number, suffix, name) \
  case number:                               \
    return name;
    TVK_EVENT_KINDS(TVK_EVENT_CASE)
#undef TVK_EVENT_CASE
    default:
      return nullptr;
  }
}

// Built the same way from TVK_ACTION_KINDS; for kinds 28 and 37 it gives only the table's name,
// never the one a record's flag would choose.
const char* ActionKindTableName(int32_t kind) {
  switch (kind) {
#define TVK_ACTION_CASE(number, suffix, name) \
  case number:                                \
    return name;
    TVK_ACTION_KINDS(TVK_ACTION_CASE)
#undef TVK_ACTION_CASE
    default:
      return nullptr;
  }
}
