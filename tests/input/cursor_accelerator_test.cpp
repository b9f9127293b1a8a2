/*
 * Feeds key presses to the accelerator and compares the steps it hands to its callback. Presses of
 * one arrow without a release form a run whose steps grow; a release, another arrow or SetMode
 * starts again at 1. The callback writes to globals, which the fixture empties before each test.
 */
#include "input/cursor_accelerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/windows.h"

namespace {

std::vector<int> g_steps;
std::vector<int> g_keys;

int Record(int key, int step) {
    g_keys.push_back(key);
    g_steps.push_back(step);
    return 0;
}

class CursorAcceleratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_steps.clear();
        g_keys.clear();
        // Mode 0 is the mode with growing steps; setting it also ends a run in progress, which
        // later tests use between cases.
        accelerator.SetMode(0);
        accelerator.stepCallback = Record;
    }
    void Down(int key, int times = 1) {
        for (int i = 0; i < times; ++i) accelerator.KeyDown(key);
    }
    CCursorAccelerator accelerator;
};

TEST_F(CursorAcceleratorTest, HeldKeyStepsGrowWithTheRun) {
    Down(VK_RIGHT, 16);
    // The first press steps 1, then each size lasts three presses: presses 2 to 4 step 2, presses
    // 5 to 7 step 3, and press 16 reaches 6.
    EXPECT_EQ(g_steps, (std::vector<int>{1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6}));
    EXPECT_EQ(g_keys, std::vector<int>(16, VK_RIGHT));
}

TEST_F(CursorAcceleratorTest, WhatEndsOrRestartsARun) {
    struct Case {
        const char* name;
        std::function<void(CCursorAccelerator&)> between;
        int nextStep;
    };
    const Case cases[] = {
        {"release of the held key", [](CCursorAccelerator& a) { a.KeyUp(VK_RIGHT); }, 1},
        {"release of another arrow", [](CCursorAccelerator& a) { a.KeyUp(VK_LEFT); }, 1},
        {"another arrow pressed", [](CCursorAccelerator& a) { a.KeyDown(VK_UP); }, 1},
        {"a non-arrow key", [](CCursorAccelerator& a) { a.Reset(); }, 2},
        {"mode set again", [](CCursorAccelerator& a) { a.SetMode(0); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accelerator.SetMode(0);
        Down(VK_RIGHT, 6);
        c.between(accelerator);
        // Cleared after the event in between, because pressing another arrow records a step of its
        // own. Reset differs from the other events: the next press steps 2, not 1.
        g_steps.clear();
        Down(VK_RIGHT, 2);
        EXPECT_EQ(g_steps, (std::vector<int>{c.nextStep, 2}));
    }
    // Another arrow starts its own run with step 1.
    accelerator.SetMode(0);
    Down(VK_DOWN, 3);
    g_steps.clear();
    Down(VK_LEFT, 1);
    EXPECT_EQ(g_steps, (std::vector<int>{1}));
}

TEST_F(CursorAcceleratorTest, UnfinishedModesAreHarmless) {
    accelerator.SetMode(1);
    Down(VK_RIGHT, 5);
    EXPECT_EQ(g_steps, (std::vector<int>{1, 1}));
    accelerator.KeyUp(VK_RIGHT);
    Down(VK_RIGHT, 3);
    // The list still holds the two steps from before the release, so these three presses added
    // two.
    EXPECT_EQ(g_steps, (std::vector<int>{1, 1, 1, 1}));

    g_steps.clear();
    accelerator.SetMode(3);
    Down(VK_UP, 4);
    accelerator.KeyUp(VK_UP);
    EXPECT_TRUE(g_steps.empty());

    accelerator.SetMode(0);
    Down(VK_UP, 2);
    EXPECT_EQ(g_steps, (std::vector<int>{1, 2}));
}

TEST_F(CursorAcceleratorTest, WithoutCallbackNothingHappens) {
    accelerator.stepCallback = nullptr;
    Down(VK_LEFT, 3);
    EXPECT_EQ(accelerator.lastKey, VK_LEFT);
    // The run is tracked even without a callback; the first press counts 0, so three presses give
    // 2.
    EXPECT_EQ(accelerator.repeatCount, 2);
}

}  // namespace
