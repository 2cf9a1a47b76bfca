/*
 * Holds the process-wide animation definitions table, made on its first use.
 */
#include "actors/AnimationDefinitions.h"

AnimationDefinitionMap& AnimationDefinitions() {
  static AnimationDefinitionMap definitions;
  return definitions;
}
