// Upward to start-up.
#pragma once
#include "app/r.h"
