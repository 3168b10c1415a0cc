#pragma once
// The shared scratch folder; see tests/support.
#include "tests/support/TestFolder.h"
