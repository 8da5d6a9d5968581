/*
 * Checks the order in which Event calls its handlers, how they are removed, and what happens when
 * a handler changes the list during a raise. Listeners append to one shared log, so a single
 * comparison shows both who ran and in what order. The last test uses counters and lambdas, which
 * are removed by their owner's address.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/event.h"

namespace eng {
namespace {

struct Listener {
  std::vector<std::string>* log;
  std::string name;
  // Read only by RemoveSelf, so it must be set before that handler is raised.
  Event<>* ev = nullptr;
  void OnA() { log->push_back(name + ".A"); }
  void OnB() { log->push_back(name + ".B"); }
  void RemoveSelf() {
    log->push_back(name + ".remove");
    ev->Remove(this, &Listener::RemoveSelf);
  }
};

TEST(Event, RaisesInOrderOfAddingAndRemovesByObjectAndMember) {
  std::vector<std::string> log;
  Listener x{&log, "x"}, y{&log, "y"};
  Event<> e;
  e.Raise();  // no handlers: nothing happens
  e.Add(&x, &Listener::OnA);
  e.Add(&y, &Listener::OnA);
  e.Add(&x, &Listener::OnB);
  e.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"x.A", "y.A", "x.B"}));
  log.clear();
  e.Remove(&x, &Listener::OnA);
  e.Remove(&x, &Listener::OnA);  // absent: no-op
  e.Remove(&y, &Listener::OnB);  // never added: no-op
  e.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"y.A", "x.B"}));
}

TEST(Event, RemovingDuringRaiseIsSafe) {
  std::vector<std::string> log;
  Event<> e;
  Listener x{&log, "x", &e}, y{&log, "y", &e};
  e.Add(&x, &Listener::RemoveSelf);
  e.Add(&y, &Listener::OnA);
  e.Raise();
  e.Raise();
  // Removing x in mid-raise must not make the same raise skip y.
  EXPECT_EQ(log, (std::vector<std::string>{"x.remove", "y.A", "y.A"}));
  EXPECT_EQ(e.Count(), 1u);
}

TEST(Event, AddingDuringRaiseWaitsForTheNextRaiseAndKeepsTheRunningHandlerWhole) {
  struct Counts {
    Event<> e;
    int added = 0;
    int seen = 0;
  } c;
  int owner = 0;
  // A one-pointer capture lives inside the handler's own storage: growing the list must not
  // move it while the handler still reads it.
  c.e.Add(&owner, [&c] {
    for (int i = 0; i < 100; ++i) c.e.Add(&c, [&c] { ++c.added; });
    ++c.seen;
  });
  c.e.Raise();
  EXPECT_EQ(c.seen, 1);
  EXPECT_EQ(c.added, 0);
  // Without this the second raise would run the adding handler again and seen would reach 2.
  c.e.RemoveAll(&owner);
  c.e.Raise();
  EXPECT_EQ(c.seen, 1);
  EXPECT_EQ(c.added, 100);
}

}  // namespace
}  // namespace eng
