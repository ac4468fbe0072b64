// What the test files include besides the library's headers.
#include "precompiled_library.hxx"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
