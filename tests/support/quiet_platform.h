#pragma once

#include "window/Platform.h"

namespace test_support {

using window::QuietPlatform;

}  // namespace test_support
