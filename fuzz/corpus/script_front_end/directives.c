#pragma push_unsafeptr
#pragma pop_ptr
#pragma once
#include "missing.h"
#error stop
