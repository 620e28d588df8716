#pragma once
#include <vector>

#include "tiltmoss/online/o.h"
