// Upward to ads: the one upward step of the cycle online -> ads -> progress -> online.
#pragma once
#include "tiltmoss/ads/a.h"
