// Climbs out of its folder.
#pragma once
#include "../common/h.h"
