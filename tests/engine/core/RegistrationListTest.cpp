#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/RegistrationList.h"

namespace {

struct Item {
    Item() = default;
    explicit Item(std::string n) : name(std::move(n)) {}
    std::string name;
    int slot = -1;
    std::function<void(Item*)> onVisit;
};

// Both forms: found by search, and found through a slot the list keeps.
using Plain = RegistrationList<Item>;
using Slotted = RegistrationList<Item, &Item::slot>;

template <class List>
class RegistrationListTest : public ::testing::Test {
protected:
    List list;
    Item a{"a"};
    Item b{"b"};
    Item c{"c"};
    Item d{"d"};
    std::vector<std::string> seen;

    void Walk() {
        list.ForEach([this](Item* x) {
            seen.push_back(x->name);
            if (x->onVisit) x->onVisit(x);
        });
    }
    std::vector<std::string> Order() {
        std::vector<std::string> out;
        list.ForEach([&out](Item* x) { out.push_back(x->name); });
        return out;
    }
};

using Lists = ::testing::Types<Plain, Slotted>;
TYPED_TEST_SUITE(RegistrationListTest, Lists);

using Names = std::vector<std::string>;

TYPED_TEST(RegistrationListTest, KeepsRegistrationOrderAndIgnoresRepeatsAndNull) {
    EXPECT_TRUE(this->list.Add(&this->a));
    EXPECT_TRUE(this->list.Add(&this->b));
    EXPECT_FALSE(this->list.Add(&this->a));
    EXPECT_FALSE(this->list.Add(nullptr));
    EXPECT_FALSE(this->list.Remove(&this->c));
    EXPECT_FALSE(this->list.Remove(nullptr));
    EXPECT_EQ(this->list.Count(), 2u);
    EXPECT_EQ(this->Order(), (Names{"a", "b"}));

    EXPECT_TRUE(this->list.Remove(&this->a));
    EXPECT_FALSE(this->list.Remove(&this->a));
    EXPECT_FALSE(this->list.Contains(&this->a));
    EXPECT_EQ(this->list.First(), &this->b);
    // Re-added after removal: goes to the back.
    this->list.Add(&this->a);
    EXPECT_EQ(this->Order(), (Names{"b", "a"}));
    EXPECT_EQ(this->list.Count(), 2u);
}

TYPED_TEST(RegistrationListTest, RemovalsDuringAWalkAreNeverVisited) {
    for (Item* x : {&this->a, &this->b, &this->c, &this->d}) this->list.Add(x);
    // a removes itself and the later c; b removes the earlier a again (already gone).
    this->a.onVisit = [this](Item* self) {
        EXPECT_TRUE(this->list.Remove(self));
        EXPECT_TRUE(this->list.Remove(&this->c));
    };
    this->b.onVisit = [this](Item*) { EXPECT_FALSE(this->list.Remove(&this->a)); };
    this->Walk();
    EXPECT_EQ(this->seen, (Names{"a", "b", "d"}));
    EXPECT_EQ(this->list.Count(), 2u);
    EXPECT_FALSE(this->list.Walking());

    this->seen.clear();
    this->Walk();
    EXPECT_EQ(this->seen, (Names{"b", "d"}));
}

TYPED_TEST(RegistrationListTest, AdditionsDuringAWalkWaitForTheNextWalk) {
    this->list.Add(&this->a);
    this->list.Add(&this->b);
    // a adds c, then removes b and re-adds it: b was removed during this walk, so it must
    // not be visited by it, even though it is listed again by the time its old turn comes.
    this->a.onVisit = [this](Item*) {
        EXPECT_TRUE(this->list.Add(&this->c));
        this->list.Remove(&this->b);
        this->list.Add(&this->b);
        this->a.onVisit = nullptr;
    };
    this->Walk();
    EXPECT_EQ(this->seen, (Names{"a"}));
    EXPECT_EQ(this->list.Count(), 3u);

    this->seen.clear();
    this->Walk();
    EXPECT_EQ(this->seen, (Names{"a", "c", "b"}));
}

TYPED_TEST(RegistrationListTest, NestedWalksSeeRemovalsAtOnceAndCompactOnlyAtTheEnd) {
    for (Item* x : {&this->a, &this->b, &this->c}) this->list.Add(x);
    Names inner;
    this->a.onVisit = [&](Item*) {
        this->list.Remove(&this->b);
        this->list.Add(&this->d);  // added before the inner walk: it sees d, the outer does not
        this->list.ForEach([&](Item* x) {
            inner.push_back(x->name);
            if (x == &this->c) this->list.Remove(&this->a);
        });
        EXPECT_TRUE(this->list.Walking());
    };
    this->Walk();
    EXPECT_EQ(inner, (Names{"a", "c", "d"}));
    EXPECT_EQ(this->seen, (Names{"a", "c"}));  // b removed, d added during the walk
    EXPECT_FALSE(this->list.Walking());
    EXPECT_EQ(this->Order(), (Names{"c", "d"}));
}

TYPED_TEST(RegistrationListTest, FindIfWalksLikeForEach) {
    for (Item* x : {&this->a, &this->b, &this->c}) this->list.Add(x);
    this->list.Remove(&this->b);
    EXPECT_EQ(this->list.FindIf([](Item* x) { return x->name != "a"; }), &this->c);
    EXPECT_EQ(this->list.FindIf([](Item* x) { return x->name == "b"; }), nullptr);
}

TEST(RegistrationListSlotTest, SlotFollowsTheItemThroughCompaction) {
    Slotted list;
    Item a{"a"};
    Item b{"b"};
    Item c{"c"};
    for (Item* x : {&a, &b, &c}) list.Add(x);
    EXPECT_EQ(c.slot, 2);
    list.Remove(&a);
    EXPECT_EQ(a.slot, -1);
    list.ForEach([](Item*) {});  // closes the hole
    EXPECT_EQ(b.slot, 0);
    EXPECT_EQ(c.slot, 1);
    // A stale or foreign slot value is not mistaken for membership.
    Item stranger{"stranger"};
    stranger.slot = 0;
    EXPECT_FALSE(list.Contains(&stranger));
    EXPECT_FALSE(list.Remove(&stranger));
    EXPECT_TRUE(list.Contains(&b));
}

TEST(RegistrationListSlotTest, ChurnDuringWalksNeitherDuplicatesNorLosesItems) {
    // A disable/enable inside every frame's walk, the animator-event pattern.
    Slotted list;
    std::vector<Item> items(8);
    for (auto& x : items) list.Add(&x);
    for (int frame = 0; frame < 1000; ++frame) {
        Item& x = items[static_cast<std::size_t>(frame) % items.size()];
        list.ForEach([&](Item* y) {
            if (y == &x) {
                list.Remove(y);
                list.Add(y);
            }
        });
    }
    EXPECT_EQ(list.Count(), items.size());
    std::vector<Item*> visited;
    list.ForEach([&](Item* y) { visited.push_back(y); });
    ASSERT_EQ(visited.size(), items.size());
    for (std::size_t i = 0; i < visited.size(); ++i)
        EXPECT_EQ(visited[i]->slot, static_cast<int>(i));
}

}  // namespace
