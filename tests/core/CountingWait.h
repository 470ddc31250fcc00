// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/process/ChildWaiting.h"

#include <functional>
#include <utility>

// The waiting in force while it lives. It counts the turns it is given and its limits run out
// after a set number of turns, so that a time limit is tested without waiting for the clock;
// `onTurn` plays what another program does meanwhile.
class CountingWait final : public platform::ChildWaiting {
public:
    explicit CountingWait(int turnsAllowed, std::function<void(int turn)> onTurn = {})
        : turnsAllowed_(turnsAllowed), onTurn_(std::move(onTurn)) {
        platform::installChildWaiting(this);
    }
    ~CountingWait() override { platform::installChildWaiting(nullptr); }
    CountingWait(const CountingWait&) = delete;
    CountingWait& operator=(const CountingWait&) = delete;

    void idle() override {
        ++turns;
        if (onTurn_) onTurn_(turns);
    }
    std::function<bool()> startLimit(std::chrono::milliseconds) override {
        const int start = turns;
        return [this, start] { return turns - start >= turnsAllowed_; };
    }
    int turns = 0;

private:
    int turnsAllowed_;
    std::function<void(int)> onTurn_;
};
