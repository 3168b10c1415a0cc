#pragma once
// The shared scratch folder and environment fixture; see tests/support.
#include "tests/support/TestFolder.h"

namespace PlatformTest
{
using Tests::CScopedEnvironment;
using Tests::CTestFolder;
}
