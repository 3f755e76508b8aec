#include "engine/core/scratch.h"

#include <gtest/gtest.h>

#include <thread>

// Lists borrowed inside each other are apart; one given back comes out again empty, its storage kept.
TEST(Scratch, NestedListsApartAndStorageKept) {
    const int* storage = nullptr;
    {
        Scratch<int> outer;
        outer->assign(100, 7);
        storage = outer->data();
        Scratch<int> inner;
        EXPECT_TRUE(inner.empty());
        inner->push_back(1);
        EXPECT_NE(inner->data(), outer->data());
        EXPECT_EQ(outer.size(), 100u);
    }
    Scratch<int> again;
    EXPECT_TRUE(again.empty());
    EXPECT_GE(again->capacity(), 100u);
    EXPECT_EQ(again->data(), storage) << "the last list given back is lent first";
    // A moved list is given back once.
    Scratch<int> moved(std::move(again));
    moved->push_back(3);
    EXPECT_EQ(moved[0], 3);
}

TEST(Scratch, EachThreadHasItsOwnPool) {
    Scratch<int> here;
    here->push_back(1);
    const int* theirs = nullptr;
    std::thread([&] {
        Scratch<int> there;
        there->push_back(2);
        theirs = there->data();
    }).join();
    EXPECT_NE(theirs, here->data());
    EXPECT_EQ(here[0], 1);
}
