#pragma once
// The shared log capture; see tests/support.
#include "tests/support/LogCapture.h"
