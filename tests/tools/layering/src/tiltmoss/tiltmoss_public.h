#pragma once
#include "tiltmoss/ads/a.h"
#include "tiltmoss/core/c.h"
