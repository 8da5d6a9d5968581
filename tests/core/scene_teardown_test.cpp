// A scene torn down while some of its objects are marked for destruction but not yet freed.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace {

struct Counter : eng::Component {
  int* destroyed = nullptr;
  void OnDestroy() override { ++*destroyed; }
};

TEST(SceneTeardown, ChildrenMarkedForDestructionAreFreedOnceWithTheirParent) {
  int destroyed = 0;
  {
    auto scene = std::make_unique<eng::Scene>("teardown");
    eng::GameObject* parent = scene->CreateObject("Parent");
    for (int i = 0; i < 3; ++i) {
      eng::GameObject* child = scene->CreateObject("Child", &parent->transform());
      child->AddComponent<Counter>()->destroyed = &destroyed;
      if (i != 1) scene->Destroy(child);  // pending until the end of a frame that never comes
    }
    eng::GameObject* lone = scene->CreateObject("Lone");
    lone->AddComponent<Counter>()->destroyed = &destroyed;
    scene->Destroy(lone);
  }  // under AddressSanitizer a child freed before its parent is a use after free here
  EXPECT_EQ(destroyed, 4);
}

}  // namespace
