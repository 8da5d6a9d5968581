// Engine-wide systems: stage order, and systems created while a stage runs (modules create
// theirs on first use, e.g. the first tween started from a routine).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace eng {
namespace {

std::vector<std::string> g_runs;

struct Early : EngineSystem {
  void Run(Stage stage, float) override {
    if (stage == Stage::Draw) g_runs.push_back("early");
  }
  int order() const override { return 0; }
};

struct Late : EngineSystem {
  bool spawn = false;
  void Run(Stage stage, float) override {
    if (stage != Stage::Draw) return;
    g_runs.push_back("late");
    if (spawn) Engine::Current()->System<Early>();  // sorts before this one
  }
  int order() const override { return 100; }
};

TEST(EngineSystemTest, SystemCreatedDuringAStageRunsNoSystemTwice) {
  g_runs.clear();
  Engine engine;
  engine.System<Late>().spawn = true;
  engine.Step();
  // The new system joins this stage after the running one; none runs twice.
  EXPECT_EQ(g_runs, (std::vector<std::string>{"late", "early"}));
  g_runs.clear();
  engine.Step();
  EXPECT_EQ(g_runs, (std::vector<std::string>{"early", "late"}));  // sorted by order from now on
}

}  // namespace
}  // namespace eng
