// The first part of the bundled play (the opening, the tutorial, the hub's buildings and the first
// honour run) as the real korvel program plays it against a real korvel-server: one seed plays
// the same game every time, another seed another run. The whole play is checked in
// bundled_play_test.cpp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>

#include "BundledPlay.h"

// The same script and seed on fresh profiles and fresh servers play the same game, frame for
// frame; another seed plays another run.
TEST(FirstPlay, OneSeedReplaysTheSameGameAndAnotherSeedAnotherRun) {
    auto playSeed = [](const std::string& seed) { return bundledplay::play(seed, false); };
    auto a = std::async(std::launch::async, playSeed, std::string("5"));
    auto b = std::async(std::launch::async, playSeed, std::string("5"));
    auto c = std::async(std::launch::async, playSeed, std::string("6"));
    const bundledplay::Play first = a.get(), second = b.get(), other = c.get();
    for (const bundledplay::Play* p : {&first, &second, &other}) {
        ASSERT_EQ(p->outcome.status, 0) << p->outcome.output;
        ASSERT_EQ(p->report["runs"].size(), 1u) << p->outcome.output;
    }
    // Everything but the wall time the frames took, down to the frame of the scripted quit.
    Json::Value one = first.report, two = second.report;
    for (Json::Value* report : {&one, &two}) report->removeMember("frameTimes");
    EXPECT_EQ(one, two) << one.toStyledString() << two.toStyledString();
    EXPECT_NE(first.report["runs"][0], other.report["runs"][0]) << first.report["runs"][0].toStyledString();
    for (const bundledplay::Play* p : {&first, &second, &other}) bundledplay::removeDir(p->dir);
}
