// The fixture every test of a stateful module starts from: the whole
// program's state reset before and after each test, so that no test sees
// what an earlier one left behind.
#pragma once

#include <gtest/gtest.h>

#include "request/reset.h"

namespace tw {

class ResetFixture : public ::testing::Test {
   protected:
    void SetUp() override { ResetAllModules(); }
    void TearDown() override { ResetAllModules(); }
};

}  // namespace tw
