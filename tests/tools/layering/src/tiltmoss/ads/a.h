#pragma once
#include "tiltmoss/progress/p.h"
