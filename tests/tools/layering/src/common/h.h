#pragma once
#include "engine/e.h"
