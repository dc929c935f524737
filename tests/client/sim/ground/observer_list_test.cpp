/*
 * Checks ObserverList, a static list keyed by id: adding, finding, removing, and walking it with
 * First and Next. It also checks that names are cut to 127 characters and that a null name is
 * accepted. Reset runs at both ends because the list is shared by every test.
 */
#include "client/sim/ground/observer_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ObserverList, AddFindRemoveAndBoundedNames) {
  ObserverList::Reset();
  EXPECT_EQ(ObserverList::Count(), 0);
  EXPECT_EQ(ObserverList::First(), nullptr);
  EXPECT_EQ(ObserverList::Find(1), nullptr);
  const std::string longName(400, 'x');
  ObserverList::Add(1, "ann");
  ObserverList::Add(2, longName.c_str());
  ObserverList::Add(3, nullptr);
  EXPECT_EQ(ObserverList::Count(), 3);
  EXPECT_EQ(ObserverList::Find(2)->name.size(), 127u);
  ObserverList::Remove(9);  // not there: ignored
  ObserverList::Remove(1);
  ASSERT_NE(ObserverList::First(), nullptr);
  EXPECT_EQ(ObserverList::First()->id, 2);
  EXPECT_EQ(ObserverList::Next(ObserverList::First())->id, 3);
  EXPECT_EQ(ObserverList::Next(nullptr), nullptr);
  ObserverList::Reset();
}

}  // namespace
