// Releasing a name's animation sequences when its last actor goes.
#include "actors/ActorServices.h"
#include "actors/Sequence.h"

void ActorServices::DeleteSequences(GlMap<tvkString, Sequence*, GlStringHash>* sequences) {
  GlMapIterator<tvkString, Sequence*, GlStringHash> it(*sequences);
  for (it.Begin(); !it.Done(); it.Next()) delete it.Value();
  sequences->Clear();
}
