// Precompiled for the tests that use widgets.
#pragma once

#include "gui.h"

#include <gtest/gtest.h>
