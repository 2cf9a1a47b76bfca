/*
 * Hands out one process-wide PendingScriptTexts, built at its first use.
 */
#include "game/PendingScriptTexts.h"

PendingScriptTexts& ThePendingScriptTexts() {
  static PendingScriptTexts texts;
  return texts;
}
