#pragma once
// A fresh engine per test, stepped with fixed frames.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/tween.h"

namespace bq::testing {

class EngineTest : public ::testing::Test {
 protected:
  Engine engine;
  // Runs n whole frames of dt real seconds each.
  void Step(int n = 1, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  // Builds a scene in one go, then wakes it, as a scene load does.
  void Build(const std::function<void()>& f) { engine.BuildAndWake(f); }
};

}  // namespace bq::testing
