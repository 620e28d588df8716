// Downward to the engine, upward to the facade.
#pragma once
#include "engine/e.h"
#include "tiltmoss/tiltmoss_public.h"
