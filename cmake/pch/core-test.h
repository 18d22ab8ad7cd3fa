// Precompiled for the tests that need no GUI.
#pragma once

#include "core.h"

#include <gtest/gtest.h>
