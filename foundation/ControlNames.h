// Names for controls made without one.
#ifndef TVK_FOUNDATION_CONTROLNAMES_H
#define TVK_FOUNDATION_CONTROLNAMES_H

#include "foundation/tvkString.h"

// "tvk_control<n>" with a counter that then increases.
tvkString MakeUniqueControlName();

#endif
