// Bounds lives with the other small geometric value types.
#pragma once

#include "platform/core/geometry.h"
