#pragma once
#include "screens/s.h"
#include "tiltmoss/tiltmoss_public.h"
