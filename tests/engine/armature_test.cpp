/*
 * Exercises skeleton packages from file to screen: small JSON packages are written under a
 * temporary resource root, loaded through ArmatureDataManager, built with Armature::create and
 * mostly stepped a frame at a time by a Harness. The fixture resets the manager and the resource
 * paths around each test. Its callbacks turn movement and frame events into strings tagged with
 * the update they came on, so one comparison covers order, timing and content. Timings rest on
 * thirty steps making 0.5 s. Drawing is checked by renderers that record what they are asked to
 * draw, in the last test bit for bit against poses recomputed from the animation.
 */
#include "engine/armature/Armature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Bone.h"
#include "engine/base/BackgroundJob.h"
#include "engine/base/Log.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// Callback for nftw. remove() deletes files and empty directories alike, and its non-zero result
// on failure ends the walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Owns a new directory for as long as it lives and deletes it with everything in it.
class ArmatureTempDir {
public:
    ArmatureTempDir() {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/korvel-armature-XXXXXX";
        // On failure the path stays empty, which SetUp asserts on and the destructor takes as
        // nothing to delete.
        if (const char* made = ::mkdtemp(pattern)) m_path = made;
    }
    ~ArmatureTempDir() {
        // FTW_DEPTH visits a directory after its contents, so it is empty when remove() gets to
        // it. FTW_PHYS keeps the walk from following symbolic links out of the tree. At most 16
        // descriptors are held open.
        if (!m_path.empty()) ::nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Collects log messages while it lives. The sink is global, so two captures must not overlap: the
// later one would take the lines, and whichever ends first would reset the sink for both.
class ArmatureLogCapture {
public:
    ArmatureLogCapture() {
        setLogSink([this](LogLevel, const std::string&, const std::string& message) { lines.push_back(message); });
    }
    // The installed lambda holds `this`, so it has to be replaced before the object goes away.
    ~ArmatureLogCapture() { setLogSink(LogSink()); }
    // Counts lines, not occurrences: a line that holds the fragment twice adds one.
    int count(const std::string& fragment) const {
        int n = 0;
        for (const std::string& line : lines) n += line.find(fragment) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;
};

// Keeps what a renderer is asked to fill, to check order, colour and opacity.
class RectRecorder : public NullRenderer {
public:
    struct Fill {
        Rect rect;  // in design space
        Color4B color;
    };
    // A turned rect is stored as its bounding box, so a rotation shows up as a wider or taller
    // fill.
    void drawSolidRect(const AffineTransform& transform, const Rect& rect, const Color4B& color) override {
        fills.push_back({transform.applyToRect(rect), color});
    }
    std::vector<Fill> fills;
};

// Keeps the transform of every quad and box a renderer is asked to draw, in order.
class TransformRecorder : public NullRenderer {
public:
    // Boxes and textured quads go into the same list, so their relative order is kept as well.
    void drawSolidRect(const AffineTransform& transform, const Rect&, const Color4B&) override {
        transforms.push_back(transform);
    }
    void drawTexture(const TextureQuad& quad) override { transforms.push_back(quad.transform); }
    std::vector<AffineTransform> transforms;
};

// Sets a flag when the object it is attached to (as user object) is freed.
class DeathFlag : public Ref {
public:
    explicit DeathFlag(bool* dead) : m_dead(dead) {}
    ~DeathFlag() override { *m_dead = true; }

private:
    // Not owned. The flag has to outlive this object, because the destructor writes through the
    // pointer.
    bool* m_dead;
};

// hero: body, head (showing "face"), arm drawn after the head. Movements cover one-shot,
// looping, and events at the start, middle and end of a pass.
const char* kHero = R"({
  "format": "korvel-armature", "version": 1, "name": "hero", "size": [120, 160],
  "bones": [
    {"name": "body", "parent": "", "x": 60, "y": 70, "w": 80, "h": 100, "color": [200, 120, 40], "childArmature": ""},
    {"name": "head", "parent": "body", "x": 60, "y": 140, "w": 50, "h": 40, "color": [90, 160, 220], "childArmature": "face"},
    {"name": "arm", "parent": "body", "x": 20, "y": 80, "w": 10, "h": 40, "color": [10, 20, 30]}
  ],
  "movements": [
    {"name": "die", "duration": 0.5, "loop": false,
     "events": [{"time": 0.5, "name": "end", "bone": "body"}, {"time": 0, "name": "begin", "bone": "body"},
                {"time": 0.25, "name": "mid", "bone": "head"}]},
    {"name": "run", "duration": 0.6, "loop": true,
     "events": [{"time": 0, "name": "foot0", "bone": "body"}, {"time": 0.3, "name": "step", "bone": "arm"}]},
    {"name": "idle", "duration": 1.0, "loop": true, "events": []}
  ]
})";

// The smallest form the loader takes: no format, version, parent or loop-independent extras are
// needed for load() to succeed. x and y are a bone's centre, so the mouth covers x 10 to 30 and y
// 7 to 13.
const char* kFace = R"({"name": "face", "size": [40, 30],
  "bones": [{"name": "mouth", "x": 20, "y": 10, "w": 20, "h": 6, "color": [250, 0, 0]}],
  "movements": [{"name": "smile", "duration": 0.2, "loop": false, "events": []}]})";

// Gives each test its own resource root, a clean manager with "hero" and "face" loaded, and a
// running scene.
class ArmatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test writes below an
        // empty path.
        ASSERT_FALSE(m_dir.path().empty());
        m_oldRoot = FileUtils::getInstance()->getResourceRoot();
        m_oldWritable = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setResourceRoot(m_dir.path());
        FileUtils::getInstance()->setWritablePath(m_dir.path() + "/writable");
        // The manager is a singleton, so packages left by an earlier test would otherwise still be
        // found by name.
        ArmatureDataManager::destroyInstance();
        // The content is JSON although the name ends in .xml, the ending packageFiles() gives a
        // skeleton.
        writeFile("armature/hero.xml", kHero);
        writeFile("armature/face.xml", kFace);
        ASSERT_TRUE(load("armature/face.xml"));
        ASSERT_TRUE(load("armature/hero.xml"));
        m_scene = Scene::create();
        m_harness.runScene(m_scene);
    }
    void TearDown() override {
        // Done while the temporary directory still exists, and before the paths change back, so
        // the next test starts without these packages.
        ArmatureDataManager::destroyInstance();
        FileUtils::getInstance()->setResourceRoot(m_oldRoot);
        FileUtils::getInstance()->setWritablePath(m_oldWritable);
    }

    // Makes only the last directory level of the path. mkdir's result is ignored because the
    // directory usually exists already, as when the second file goes into "armature".
    void writeFile(const std::string& name, const std::string& text) {
        const std::string path = m_dir.path() + "/" + name;
        ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a load() on the next line reads the whole text.
        std::ofstream(path, std::ios::binary) << text;
    }
    // The path is relative to the resource root, which is the directory writeFile() writes to.
    static bool load(const std::string& skeleton) {
        return ArmatureDataManager::getInstance()->addArmatureFileInfo("", "", skeleton);
    }

    // An armature in the running scene whose events land in `events`, tagged with the frame.
    Armature* addRecorded(const std::string& name) {
        Armature* armature = Armature::create(name);
        m_scene->addChild(armature);
        record(armature);
        return armature;
    }
    void record(Armature* armature) {
        armature->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType type, const std::string& id) {
                // Indexed by the enum's value, so the names have to stay in the order START,
                // COMPLETE, LOOP_COMPLETE.
                static const char* names[] = {"START", "COMPLETE", "LOOP_COMPLETE"};
                events.push_back(tag() + names[type] + " " + id);
            });
        armature->getAnimation()->setFrameEventCallFunc(
            [this](Bone* bone, const std::string& name, int origin, int current) {
                // Written as name@bone origin/current: the frame the event is set on, then the
                // frame the animation has reached. "mid@head 15/15" is an event at 0.25 s raised
                // on time.
                events.push_back(tag() + name + "@" + (bone ? bone->getName() : "null") + " " +
                                 std::to_string(origin) + "/" + std::to_string(current));
            });
    }
    // The update under way, counted from the last restart, so expectations read "on the Nth update"
    // (the harness counts a frame once it is over).
    std::string tag() const { return std::to_string(m_harness.frames() - m_base + 1) + ": "; }
    // Makes the next step update 1 again and forgets what was recorded. Call it before play(), or
    // the expected numbers are off by the steps already made.
    void restartClock() {
        m_base = m_harness.frames();
        events.clear();
    }
    // Steps until `done` or about two seconds of wall time, for work on the loader thread.
    template <typename F>
    bool stepUntil(F done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            m_harness.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so a result that arrives with the last step still counts. `done`
        // therefore runs one extra time and must have no side effects.
        return done();
    }

    // Declared first and so destroyed last: the harness and its scene are gone before the files
    // are deleted.
    ArmatureTempDir m_dir;
    std::string m_oldRoot, m_oldWritable;
    engine::testing::Harness m_harness;
    // Borrowed: the fixture neither retains nor releases it and relies on the harness running it
    // to keep it alive.
    Scene* m_scene = nullptr;
    // Harness frame count at the last restartClock(), which tag() subtracts.
    unsigned long m_base = 0;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(ArmatureTest, OneShotMovementStartsOnNextUpdateAndCompletesAtItsDuration) {
    Armature* hero = addRecorded("hero");
    restartClock();
    hero->getAnimation()->play("die");
    EXPECT_TRUE(events.empty()) << "nothing is raised inside play()";
    EXPECT_TRUE(hero->getAnimation()->isPlaying());
    EXPECT_EQ(hero->getAnimation()->getCurrentMovementID(), "die");

    m_harness.step(29);
    // "begin" sits at time 0 but is raised after the first step has moved time on, hence 0/1.
    // "mid" at 0.25 s is frame 15. "end", listed first in the package, is not due yet, so events
    // follow their time and not their place in the file.
    EXPECT_EQ(events, (Events{"1: START die", "1: begin@body 0/1", "15: mid@head 15/15"}));
    EXPECT_TRUE(hero->getAnimation()->isPlaying());

    // Step 30 reaches 0.5 s exactly, so the event at the very end and the completion fall on the
    // same update.
    m_harness.step(1);
    EXPECT_EQ(events.size(), 5u);
    EXPECT_EQ(events[3], "30: end@body 30/30") << "the pass's events come before its end";
    EXPECT_EQ(events[4], "30: COMPLETE die");
    EXPECT_FALSE(hero->getAnimation()->isPlaying());
    // The id is cleared on completion while the frame index is kept, so the id tells whether a
    // movement is current and the index where the pose stands.
    EXPECT_EQ(hero->getAnimation()->getCurrentMovementID(), "");
    EXPECT_EQ(hero->getAnimation()->getCurrentFrameIndex(), 30) << "stays on the last frame";

    m_harness.step(60);
    EXPECT_EQ(events.size(), 5u) << "a completed movement raises nothing more";
}

TEST_F(ArmatureTest, LoopingMovementRaisesLoopCompleteAndItsFrameEventsEveryPass) {
    Armature* hero = addRecorded("hero");
    restartClock();
    hero->getAnimation()->play("run");
    m_harness.step(72);
    // A pass of 0.6 s is 36 updates, so "step" at 0.3 s comes on 18 and 54 and the wraps on 36 and
    // 72. The event at time 0 belongs to the new pass: it follows LOOP_COMPLETE on the same update
    // and reads 0/0, as no time of that pass has gone by.
    EXPECT_EQ(events, (Events{"1: START run", "1: foot0@body 0/1", "18: step@arm 18/18", "36: LOOP_COMPLETE run",
                              "36: foot0@body 0/0", "54: step@arm 18/18", "72: LOOP_COMPLETE run",
                              "72: foot0@body 0/0"}));
    EXPECT_TRUE(hero->getAnimation()->isPlaying());
    EXPECT_EQ(hero->getAnimation()->getCurrentMovementID(), "run");
}

TEST_F(ArmatureTest, LongStepRaisesEveryWrapInOrder) {
    Armature* hero = addRecorded("hero");
    restartClock();
    hero->getAnimation()->play("run");
    // Called by hand because the director clamps long steps. No harness frame passes, so every tag
    // stays at 1. 1.3 s is 0.6 + 0.6 + 0.1: two passes that reach frame 36 and a third that
    // reaches frame 6, short of "step" at frame 18.
    hero->update(1.3f);  // two whole passes and a bit
    // Each pass's events report the frame the pass reached.
    EXPECT_EQ(events, (Events{"1: START run", "1: foot0@body 0/36", "1: step@arm 18/36", "1: LOOP_COMPLETE run",
                              "1: foot0@body 0/36", "1: step@arm 18/36", "1: LOOP_COMPLETE run",
                              "1: foot0@body 0/6"}));
}

TEST_F(ArmatureTest, SpeedScaleStretchesTime) {
    struct Case {
        float speed;
        int completeOnUpdate;
    };
    // Updates needed are 30 divided by the speed: 30 / 0.4 = 75. Stopping one step short first
    // shows that the movement does not finish early.
    for (const Case& c : {Case{1.0f, 30}, Case{0.5f, 60}, Case{2.0f, 15}, Case{0.4f, 75}}) {
        SCOPED_TRACE(c.speed);
        Armature* hero = addRecorded("hero");
        hero->getAnimation()->setSpeedScale(c.speed);
        restartClock();
        hero->getAnimation()->play("die");
        m_harness.step(c.completeOnUpdate - 1);
        EXPECT_TRUE(hero->getAnimation()->isPlaying());
        m_harness.step(1);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), std::to_string(c.completeOnUpdate) + ": COMPLETE die");
        // All the armatures here record into the same `events`, so this one must leave the scene
        // before the next case is counted.
        hero->removeFromParent();
    }

    Armature* frozen = addRecorded("hero");
    frozen->getAnimation()->setSpeedScale(0);
    restartClock();
    frozen->getAnimation()->play("die");
    m_harness.step(120);
    // With speed 0 the first update still starts the movement and raises the event at time 0.
    // Current stays 0, and the 120 updates never reach "mid".
    EXPECT_EQ(events, (Events{"1: START die", "1: begin@body 0/0"}));
    EXPECT_TRUE(frozen->getAnimation()->isPlaying());
    EXPECT_EQ(frozen->getAnimation()->getCurrentTime(), 0.0f);
}

TEST_F(ArmatureTest, LoopArgumentOverridesThePackageFlag) {
    struct Case {
        const char* movement;  // die: package says once; run: package says loop
        int loop;
        bool loops;
    };
    // -1 keeps the package's flag, 0 plays once and a positive value loops for good. 3 is not a
    // number of passes: three passes of "die" end on update 90, yet no COMPLETE has come by update
    // 100.
    const Case cases[] = {{"die", -1, false}, {"run", -1, true}, {"run", 0, false},
                          {"die", 1, true},   {"die", 3, true},  {"run", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.movement) + " loop " + std::to_string(c.loop));
        Armature* hero = addRecorded("hero");
        restartClock();
        hero->getAnimation()->play(c.movement, -1, c.loop);
        m_harness.step(100);  // more than one pass of either
        const std::string id = c.movement;
        auto count = [&](const std::string& what) {
            return std::count_if(events.begin(), events.end(),
                                 [&](const std::string& e) { return e.find(what) != std::string::npos; });
        };
        // The leading ": " ties the match to the end of the tag. Without it "COMPLETE die" would
        // also be found inside "LOOP_COMPLETE die".
        EXPECT_EQ(count(": COMPLETE " + id), c.loops ? 0 : 1);
        EXPECT_EQ(count(": LOOP_COMPLETE " + id) > 0, c.loops);
        EXPECT_EQ(hero->getAnimation()->isPlaying(), c.loops);
        EXPECT_EQ(hero->getAnimation()->getCurrentMovementID(), c.loops ? id : "");
        hero->removeFromParent();
    }
}

TEST_F(ArmatureTest, OnlyTheLastPlayOfAFrameStarts) {
    Armature* hero = addRecorded("hero");
    restartClock();
    hero->getAnimation()->play("run");
    hero->getAnimation()->play("die");
    // play() changes the current id at once, while the events wait for the next update. The "run"
    // asked for first leaves no trace.
    EXPECT_EQ(hero->getAnimation()->getCurrentMovementID(), "die");
    m_harness.step(1);
    EXPECT_EQ(events, (Events{"1: START die", "1: begin@body 0/1"}));

    // Playing again mid-way restarts from the beginning.
    m_harness.step(10);
    // "die" stands at update 11 of 30 here. Had the second play gone on from there, COMPLETE would
    // come after 19 more updates and not after 30.
    restartClock();
    hero->getAnimation()->play("die");
    m_harness.step(30);
    EXPECT_EQ(events.front(), "1: START die");
    EXPECT_EQ(events.back(), "30: COMPLETE die");
}

TEST_F(ArmatureTest, PlayInsideACallbackStartsOnTheNextUpdate) {
    Armature* hero = addRecorded("hero");
    auto* animation = hero->getAnimation();
    // Replaces the fixture's recorder. The type is written as its number: 0 for START, 1 for
    // COMPLETE.
    animation->setMovementEventCallFunc([&](Armature* armature, MovementEventType type, const std::string& id) {
        events.push_back(tag() + std::to_string(type) + " " + id);
        if (type == COMPLETE) armature->getAnimation()->play("idle");
    });
    animation->setFrameEventCallFunc([&](Bone*, const std::string& name, int, int) {
        events.push_back(tag() + name);
        // A play from a frame event cuts the rest of the pass off.
        if (name == "mid") animation->play("die");
    });
    restartClock();
    animation->play("die");
    m_harness.step(15);
    EXPECT_EQ(events, (Events{"1: 0 die", "1: begin", "15: mid"}));
    // The play made at "mid" puts the time back to 0 and leaves START for the next update, so
    // update 15 records nothing more.
    EXPECT_EQ(animation->getCurrentTime(), 0.0f);

    // With the callback left in, "mid" would restart "die" every 15 updates and COMPLETE would
    // never be reached.
    animation->setFrameEventCallFunc(nullptr);
    restartClock();
    m_harness.step(31);
    // COMPLETE on update 30 asks for "idle", whose START waits for update 31. A play from a
    // callback never starts within the update that raised the callback.
    EXPECT_EQ(events, (Events{"1: 0 die", "30: 1 die", "31: 0 idle"}));
    EXPECT_EQ(animation->getCurrentMovementID(), "idle");
}

TEST_F(ArmatureTest, ArmatureFreedInsideACallbackIsSafe) {
    struct Case {
        const char* movement;
        std::string when;  // the event, movement or frame, that frees it
        float dt;          // the update that reaches it (a long one has more events after it)
    };
    // Taken from the harness constant so that the exact float comparison below can tell a frame's
    // step from a long one.
    const float frame = engine::testing::Harness::kFrame;
    // Each long step has more to raise after the event that frees: 0.4 s goes past "mid" at 0.25
    // s, and 2.0 s covers three passes of "run" and a third of a fourth. START is the one case
    // that goes through the scheduler.
    const Case cases[] = {{"die", "START", frame},
                          {"die", "begin", 0.4f},
                          {"die", "COMPLETE", 0.6f},
                          {"run", "step", 2.0f},
                          {"run", "LOOP_COMPLETE", 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        bool dead = false;
        Armature* hero = Armature::create("hero");
        auto* flag = new DeathFlag(&dead);
        hero->setUserObject(flag);
        // Gives up the reference from `new`. The armature's own is then the last one, so the flag
        // is freed together with the armature.
        flag->release();
        m_scene->addChild(hero);
        m_harness.step();  // the pool lets go of it: the scene holds the only reference now
        int after = 0;
        // Looks at `dead` before it touches the armature, because the pointer is no longer valid
        // once the flag is set. `after` counts callbacks that come too late.
        auto maybeFree = [&](Armature* armature, const std::string& what) {
            if (dead) {
                ++after;
                return;
            }
            if (what == c.when) armature->removeFromParent();
        };
        hero->getAnimation()->setMovementEventCallFunc(
            [&](Armature* armature, MovementEventType type, const std::string&) {
                static const char* names[] = {"START", "COMPLETE", "LOOP_COMPLETE"};
                maybeFree(armature, names[type]);
            });
        hero->getAnimation()->setFrameEventCallFunc(
            [&](Bone* bone, const std::string& name, int, int) { maybeFree(bone->getArmature(), name); });
        hero->getAnimation()->play(c.movement);
        // Through the scheduler for a frame's step; by hand for the long steps the director clamps.
        if (c.dt == frame) m_harness.step();
        else hero->update(c.dt);
        EXPECT_TRUE(dead) << "freed once the update is over";
        EXPECT_EQ(after, 0);
        // Further frames would reach the armature again if the scheduler still held its update.
        m_harness.step(5);
        EXPECT_EQ(m_scene->getChildrenCount(), 0u);
    }
}

TEST_F(ArmatureTest, StopPauseAndResume) {
    Armature* hero = addRecorded("hero");
    auto* animation = hero->getAnimation();
    restartClock();
    animation->play("die");
    // Stopped before any update has run, so the START that play() left waiting must be dropped
    // with it.
    animation->stop();
    m_harness.step(60);
    EXPECT_TRUE(events.empty()) << "stop drops a pending START";
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_EQ(animation->getCurrentMovementID(), "");

    restartClock();
    animation->play("die");
    m_harness.step(10);
    animation->pause();
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_EQ(animation->getCurrentMovementID(), "die");
    m_harness.step(100);
    // The two are START and "begin". The pause comes after 10 updates, before "mid" on the 15th.
    EXPECT_EQ(events.size(), 2u) << "nothing happens while paused";
    animation->resume();
    m_harness.step(20);
    // 10 updates played, 100 paused and 20 more played: the tag counts all 130, the movement only
    // the 30 it was given.
    EXPECT_EQ(events.back(), "130: COMPLETE die");
    animation->resume();  // resuming a completed movement does not revive it
    EXPECT_FALSE(animation->isPlaying());
}

TEST_F(ArmatureTest, UpdatesOnlyWhileRunningAndAgainAfterReAdding) {
    // Holds a reference of its own, so the armature outlives both the steps outside the scene and
    // the removal below.
    RefPtr<Armature> hero(Armature::create("hero"));
    record(hero.get());
    restartClock();
    hero->getAnimation()->play("die");
    m_harness.step(5);
    EXPECT_TRUE(events.empty()) << "not in a running scene";

    m_scene->addChild(hero.get());
    m_harness.step(1);
    // The play made outside the scene is kept, not lost: the five steps there do not move it, and
    // it starts on the first update after the armature enters.
    EXPECT_EQ(events.front(), "6: START die");

    hero->removeFromParent();  // with cleanup: its scheduled update is gone
    m_scene->addChild(hero.get());
    restartClock();
    // Re-adding has to schedule the update again. Without that the START below would not come.
    hero->getAnimation()->play("run");
    m_harness.step(1);
    EXPECT_EQ(events.front(), "1: START run");
}

TEST_F(ArmatureTest, UnknownMovementIsLoggedOnceAndChangesNothing) {
    ArmatureLogCapture log;
    Armature* hero = addRecorded("hero");
    hero->getAnimation()->play("run");
    m_harness.step(3);
    restartClock();
    // Asked for twice to show that the same unknown name is logged only once. The index below has
    // a line of its own.
    hero->getAnimation()->play("fly");
    hero->getAnimation()->play("fly");
    hero->getAnimation()->playWithIndex(7);
    m_harness.step(1);
    EXPECT_EQ(log.count("\"fly\""), 1);
    EXPECT_EQ(log.count("number 7"), 1);
    EXPECT_TRUE(events.empty()) << "no START: run just goes on";
    EXPECT_EQ(hero->getAnimation()->getCurrentMovementID(), "run");

    // Indexes follow the package's order: die 0, run 1, idle 2. The 7 above is past the end.
    hero->getAnimation()->playWithIndex(2);
    EXPECT_EQ(hero->getAnimation()->getCurrentMovementID(), "idle");
    EXPECT_EQ(hero->getAnimation()->getMovementCount(), 3);
    EXPECT_NE(hero->getAnimation()->getAnimationData()->getMovement("run"), nullptr);
    EXPECT_EQ(hero->getAnimation()->getAnimationData()->getMovement("fly"), nullptr);
}

TEST_F(ArmatureTest, MissingPackageGivesAnEmptyArmatureThatNeverCrashes) {
    ArmatureLogCapture log;
    // The log line names the file that could not be loaded, and load() reports the failure to the
    // caller.
    EXPECT_FALSE(load("armature/ghost_absent.xml"));
    EXPECT_EQ(log.count("armature/ghost_absent.xml"), 1);

    Armature* ghost = Armature::create("ghost_absent");
    ASSERT_NE(ghost, nullptr);
    // A second armature of the same name, made only to show that the message is not repeated.
    EXPECT_NE(Armature::create("ghost_absent"), nullptr);
    EXPECT_EQ(log.count("\"ghost_absent\" is not loaded"), 1) << "logged once per name";
    EXPECT_FALSE(ghost->hasData());
    EXPECT_EQ(ghost->getName(), "ghost_absent");
    EXPECT_EQ(ghost->getContentSize(), Size::ZERO);
    EXPECT_TRUE(ghost->getBones().empty());
    EXPECT_EQ(ghost->getBone("body"), nullptr);
    ASSERT_NE(ghost->getAnimation(), nullptr);
    // The data object exists even without a package, so game code can chain getMovement() on it
    // and gets null only for the movement itself.
    ASSERT_NE(ghost->getAnimation()->getAnimationData(), nullptr);
    EXPECT_EQ(ghost->getAnimation()->getAnimationData()->getMovement("run"), nullptr);
    EXPECT_EQ(ghost->getAnimation()->getMovementCount(), 0);

    m_scene->addChild(ghost);
    record(ghost);
    // On an armature without movements these calls leave no event, no current id and no playing
    // state behind.
    ghost->getAnimation()->play("run");
    ghost->getAnimation()->playWithIndex(0);
    ghost->getAnimation()->pause();
    ghost->getAnimation()->resume();
    ghost->getAnimation()->stop();
    m_harness.step(3);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ghost->getAnimation()->isPlaying());
    EXPECT_EQ(ghost->getAnimation()->getCurrentMovementID(), "");
}

TEST_F(ArmatureTest, MalformedSkeletonIsLoggedWithItsFileAndAddsNothing) {
    struct Case {
        const char* what;
        const char* json;
        const char* reason;  // a fragment of the log line
    };
    // One kind of mistake per row. `reason` is only a fragment of the message, enough to show
    // which check turned the package down.
    const Case cases[] = {
        {"not json", "{\"name\": \"bad\", ", "not valid JSON"},
        {"top level list", "[1, 2]", "top level"},
        {"no name", R"({"size": [1, 1]})", "\"name\""},
        {"bad size", R"({"name": "bad", "size": [1]})", "\"size\""},
        {"zero duration", R"({"name": "bad", "size": [1, 1], "movements": [{"name": "m", "duration": 0}]})",
         "movements[0] \"m\""},
        {"event past the end",
         R"({"name": "bad", "size": [1, 1], "movements": [{"name": "m", "duration": 1, "events": [{"time": 2, "name": "e"}]}]})",
         "events[0]"},
        {"unknown parent", R"({"name": "bad", "size": [1, 1], "bones": [{"name": "a", "parent": "zz"}]})", "\"zz\""},
        {"parent cycle",
         R"({"name": "bad", "size": [1, 1], "bones": [{"name": "a", "parent": "b"}, {"name": "b", "parent": "a"}]})",
         "cycle"},
        {"duplicate bone", R"({"name": "bad", "size": [1, 1], "bones": [{"name": "a"}, {"name": "a"}]})", "a second"},
        {"colour out of range", R"({"name": "bad", "size": [1, 1], "bones": [{"name": "a", "color": [0, 0, 300]}]})",
         "\"color\""},
        {"wrong type", R"({"name": "bad", "size": [1, 1], "bones": [{"name": "a", "x": "left"}]})", "\"x\""},
        {"duplicate key", R"({"name": "bad", "name": "worse", "size": [1, 1]})", "not valid JSON"},
        {"nested too deep", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", "nested deeper than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArmatureLogCapture log;
        // The same file is written over for each row, so load() has to read it afresh each time.
        writeFile("armature/bad.xml", c.json);
        EXPECT_FALSE(load("armature/bad.xml"));
        // Checked before Armature::create below, which logs a line of its own the first time it is
        // given a name that is not loaded.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("armature/bad.xml"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.reason), std::string::npos) << log.lines[0];
        EXPECT_EQ(ArmatureDataManager::getInstance()->getArmatureData("bad"), nullptr);
        // A rejected package acts like a missing one: the name has no data, yet create() still
        // returns an armature.
        EXPECT_NE(Armature::create("bad"), nullptr);
    }
}

TEST_F(ArmatureTest, LaterPackageOfTheSameNameWinsAndRemovalOnlyDropsItsOwn) {
    auto* manager = ArmatureDataManager::getInstance();
    // Another file that gives the same name. It takes the name over even though the first one is
    // still loaded.
    writeFile("role/other.xml", R"({"name": "hero", "size": [10, 20]})");
    ASSERT_TRUE(load("role/other.xml"));
    EXPECT_EQ(manager->getArmatureData("hero")->getSize(), Size(10, 20));

    // Built while the later package is in place, to check below that removing the package leaves a
    // finished armature's data alone.
    Armature* built = Armature::create("hero");
    manager->removeArmatureFileInfo("armature/hero.xml");  // no longer the owner of "hero"
    // Removal goes by file: "hero" now belongs to role/other.xml, so dropping hero.xml must not
    // take the name away.
    ASSERT_NE(manager->getArmatureData("hero"), nullptr);
    manager->removeArmatureFileInfo("role/other.xml");
    EXPECT_EQ(manager->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager->getAnimationData("hero"), nullptr);
    EXPECT_NE(manager->getArmatureData("face"), nullptr);
    EXPECT_EQ(built->getContentSize(), Size(10, 20)) << "a built armature keeps its data";
    EXPECT_TRUE(built->hasData());
}

TEST_F(ArmatureTest, PackageFileNamesFollowTheStem) {
    auto plain = ArmatureDataManager::packageFiles("armature/hero");
    EXPECT_EQ(plain.image, "armature/hero.png");
    EXPECT_EQ(plain.sheet, "armature/hero.plist");
    EXPECT_EQ(plain.skeleton, "armature/hero.xml");
    // A trailing underscore on the stem picks the .pvr.ccz image and is dropped from all three
    // names.
    auto pvr = ArmatureDataManager::packageFiles("role/boss_");
    EXPECT_EQ(pvr.image, "role/boss.pvr.ccz");
    EXPECT_EQ(pvr.sheet, "role/boss.plist");
    EXPECT_EQ(pvr.skeleton, "role/boss.xml");
}

TEST_F(ArmatureTest, AsyncLoadCompletesOnALaterFrameOnTheRenderThread) {
    writeFile("armature/boss.xml", R"({"name": "boss", "size": [300, 200], "movements": [{"name": "roar", "duration": 1}]})");
    ArmatureLogCapture log;
    auto* manager = ArmatureDataManager::getInstance();
    const std::thread::id renderThread = std::this_thread::get_id();
    std::vector<float> progress;
    std::vector<bool> hadData;
    bool onRenderThread = true;
    // Notes whether the data was already there when the callback ran. The package has to be
    // installed before its caller is told of it.
    auto callback = [&](float value) {
        progress.push_back(value);
        hadData.push_back(manager->getArmatureData("boss") != nullptr);
        onRenderThread = onRenderThread && std::this_thread::get_id() == renderThread;
    };
    manager->addArmatureFileInfoAsync("", "", "armature/boss.xml", callback);
    manager->addArmatureFileInfoAsync("", "", "armature/nowhere_async.xml", callback);
    // No frame is stepped here, so the worker's result has nowhere to land, however long this
    // sleeps.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the worker has long finished
    EXPECT_TRUE(progress.empty()) << "never inside the call";
    EXPECT_EQ(manager->getArmatureData("boss"), nullptr);

    ASSERT_TRUE(stepUntil([&] { return progress.size() == 2; }));
    // Progress is completions over the batch: 1/2, then 2/2. The file that does not exist counts
    // too and gets its callback, so a caller waiting for 1.0 is not left hanging.
    EXPECT_EQ(progress, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(hadData, (std::vector<bool>{true, true}));
    EXPECT_TRUE(onRenderThread);
    EXPECT_EQ(log.count("armature/nowhere_async.xml"), 1);
    EXPECT_EQ(manager->getPendingAsyncCount(), 0u);
    Armature* boss = Armature::create("boss");
    EXPECT_EQ(boss->getContentSize(), Size(300, 200));
    EXPECT_NE(boss->getAnimation()->getAnimationData()->getMovement("roar"), nullptr);

    // A new batch counts from zero again.
    progress.clear();
    // The earlier batch is finished, so this single load is a batch of one and reports 1/1.
    manager->addArmatureFileInfoAsync("", "", "armature/boss.xml", callback);
    ASSERT_TRUE(stepUntil([&] { return progress.size() == 1; }));
    EXPECT_EQ(progress[0], 1.0f);
}

// A parse the worker finishes while the frame that hands over earlier ones still runs lands on
// the next frame, however quick the worker was.
TEST_F(ArmatureTest, AsyncLoadStartedWhileParsesAreHandedOverLandsOnTheNextFrame) {
    for (const char* name : {"first", "second", "next"})
        writeFile(std::string("armature/") + name + ".xml",
                  std::string(R"({"name": ")") + name + R"(", "size": [10, 10], "movements": []})");
    auto* manager = ArmatureDataManager::getInstance();
    // Stays 0 until the loop below, which sets it before each step. `note` then reads the number
    // of the frame under way.
    int frame = 0;
    std::vector<std::string> landed;
    auto note = [&](const char* name) { landed.push_back(name + std::string("@") + std::to_string(frame)); };
    manager->addArmatureFileInfoAsync("", "", "armature/first.xml", [&](float) {
        note("first");
        // Started from inside a completion, while "second" still waits its turn in the same frame.
        manager->addArmatureFileInfoAsync("", "", "armature/next.xml", [&](float) { note("next"); });
        // Holds the callback until the new parse is finished. The worst case is thus certain and
        // not left to timing: "next" is ready before this frame's handover ends.
        ASSERT_TRUE(BackgroundJob::waitIdle(std::chrono::seconds(30)));  // parsed within this frame
    });
    manager->addArmatureFileInfoAsync("", "", "armature/second.xml", [&](float) { note("second"); });
    // Both files are parsed before the first step, so both land on frame 1.
    ASSERT_TRUE(BackgroundJob::waitIdle(std::chrono::seconds(30)));
    for (frame = 1; frame <= 3; ++frame) m_harness.step();
    // "next" was ready during frame 1 but lands on 2: a frame hands over only what was finished
    // before its handover began.
    EXPECT_EQ(landed, (std::vector<std::string>{"first@1", "second@1", "next@2"}));
}

TEST_F(ArmatureTest, AsyncCallbackMayDestroyTheManager) {
    int calls = 0;
    auto* manager = ArmatureDataManager::getInstance();
    manager->addArmatureFileInfoAsync("", "", "armature/hero.xml", [&](float) {
        ++calls;
        // Destroys the manager while it is calling back. The code that hands results over must not
        // use it after this returns, nor go on to the second load.
        ArmatureDataManager::destroyInstance();
    });
    manager->addArmatureFileInfoAsync("", "", "armature/face.xml", [&](float) { ++calls; });
    // Both parse before the first frame drains them, so they complete in the same drain.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Both results are waiting when the first step runs. The count stays 1 because the second
    // callback goes down with the manager that took the request.
    m_harness.step(3);
    EXPECT_EQ(calls, 1) << "the destroyed manager's other callback is dropped";
}

TEST_F(ArmatureTest, BonesHierarchyChildArmatureAndWorldPosition) {
    Armature* hero = addRecorded("hero");
    EXPECT_EQ(hero->getName(), "hero");
    EXPECT_EQ(hero->getContentSize(), Size(120, 160));
    ASSERT_EQ(hero->getBones().size(), 3u);
    Bone* head = hero->getBone("head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(hero->getBone("tail"), nullptr);
    EXPECT_EQ(head->getParentBone(), hero->getBone("body"));
    // Head and arm both name "body" as their parent. The list holds direct children only.
    EXPECT_EQ(hero->getBone("body")->getChildBones().size(), 2u);
    EXPECT_EQ(hero->getBone("body")->getChildArmature(), nullptr);

    Armature* face = head->getChildArmature();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getName(), "face");
    EXPECT_EQ(face->getParentBone(), head);
    // A child armature has two links: its bone through getParentBone(), and in the node tree the
    // owning armature, as a bone is not its parent node.
    EXPECT_EQ(face->getParent(), hero);

    // The face plays on its own, driven by its own update.
    std::vector<std::string> faceEvents;
    face->getAnimation()->setMovementEventCallFunc(
        [&](Armature* a, MovementEventType type, const std::string& id) {
            faceEvents.push_back(a->getName() + " " + std::to_string(type) + " " + id);
        });
    face->getAnimation()->play("smile");
    // "smile" lasts 0.2 s, 12 updates, so START and COMPLETE both fall inside these steps. The
    // face is never scheduled by the test.
    m_harness.step(12);
    EXPECT_EQ(faceEvents, (std::vector<std::string>{"face 0 smile", "face 1 smile"}));
    EXPECT_TRUE(events.empty()) << "the body's animation is untouched";

    // World position follows the armature node and its parents.
    BoneWorldInfo at = head->getWorldInfo();
    EXPECT_FLOAT_EQ(at.x, 60);
    EXPECT_FLOAT_EQ(at.y, 140);
    Node* holder = Node::create();
    holder->setPosition(1000, 0);
    m_scene->addChild(holder);
    // The scene holds a reference that the removal gives up, so one is taken here and given back
    // once `holder` has the armature. Passing false skips the cleanup that would end its scheduled
    // update.
    hero->retain();
    hero->removeFromParentAndCleanup(false);
    holder->addChild(hero);
    hero->release();
    hero->setPosition(100, 50);
    hero->setScale(2);
    at = head->getWorldInfo();
    // The bone's place is scaled by the armature, then moved by the armature and its holder: x =
    // 1000 + 100 + 2 * 60 = 1220 and y = 50 + 2 * 140 = 330.
    EXPECT_FLOAT_EQ(at.x, 1000 + 100 + 2 * 60);
    EXPECT_FLOAT_EQ(at.y, 50 + 2 * 140);
    // Half of the 120 width is 60, just the head's x, so the scaled part cancels and x becomes
    // 1100. The y anchor is 0, so y does not change.
    hero->setAnchorPoint(Vec2(0.5f, 0));
    at = head->getWorldInfo();
    EXPECT_FLOAT_EQ(at.x, 1000 + 100 + 2 * (60 - 60));
    EXPECT_FLOAT_EQ(at.y, 50 + 2 * 140);
}

TEST_F(ArmatureTest, ChildArmatureCanBeReplacedAndCyclesAreRefused) {
    Armature* hero = addRecorded("hero");
    Bone* head = hero->getBone("head");
    // Keeps the old face alive after it is replaced, so its cleared links can be looked at.
    RefPtr<Armature> oldFace(head->getChildArmature());
    Armature* mask = Armature::create("face");
    head->setChildArmature(mask);
    EXPECT_EQ(head->getChildArmature(), mask);
    EXPECT_EQ(oldFace->getParent(), nullptr);
    EXPECT_EQ(oldFace->getParentBone(), nullptr);
    EXPECT_EQ(mask->getParent(), hero);
    // The old face left the node tree when the new one came in. Two children here would mean both
    // are drawn.
    EXPECT_EQ(hero->getChildrenCount(), 1u);

    ArmatureLogCapture log;
    // Refused with one log line, and the bone keeps the armature it had.
    head->setChildArmature(hero);
    EXPECT_EQ(head->getChildArmature(), mask) << "an armature cannot show itself";
    EXPECT_EQ(log.lines.size(), 1u);

    // A package whose child armature leads back to itself builds once, without the loop.
    writeFile("armature/loopy.xml",
              R"({"name": "loopy", "size": [10, 10], "bones": [{"name": "b", "childArmature": "loopy2"}]})");
    writeFile("armature/loopy2.xml",
              R"({"name": "loopy2", "size": [10, 10], "bones": [{"name": "c", "childArmature": "loopy"}]})");
    // Loads although "loopy2" is not there yet: a child armature is looked up when an armature is
    // built, so packages can be loaded in either order.
    ASSERT_TRUE(load("armature/loopy.xml"));
    ASSERT_TRUE(load("armature/loopy2.xml"));
    Armature* loopy = Armature::create("loopy");
    Armature* inner = loopy->getBone("b")->getChildArmature();
    ASSERT_NE(inner, nullptr);
    // Building goes loopy, loopy2, and stops where loopy would come up again, leaving that bone
    // without a child.
    EXPECT_EQ(inner->getBone("c")->getChildArmature(), nullptr);
    // The fragment also matches "loopy2", so this allows one line in all for both packages.
    EXPECT_EQ(log.count("loopy"), 1);

    // A child armature nobody loaded is an empty one, so game code can still play on it.
    writeFile("armature/masked.xml",
              R"({"name": "masked", "size": [10, 10], "bones": [{"name": "b", "childArmature": "mask_absent"}]})");
    ASSERT_TRUE(load("armature/masked.xml"));
    Armature* masked = Armature::create("masked");
    ASSERT_NE(masked->getBone("b")->getChildArmature(), nullptr);
    masked->getBone("b")->getChildArmature()->getAnimation()->play("smile");
}

TEST_F(ArmatureTest, DrawsBonesInOrderWithTheFaceOnItsBoneAndTheNodeOpacity) {
    RectRecorder recorder;
    // Swapped in for one frame only. The recorder is a local, so the harness's renderer must be
    // back before the test ends.
    Director::getInstance()->setRenderer(&recorder);
    Armature* hero = Armature::create("hero");
    m_scene->addChild(hero);
    hero->setPosition(100, 10);
    hero->setOpacity(128);
    m_harness.step();
    Director::getInstance()->setRenderer(&m_harness.renderer());

    // Rest rects come from centre and size: the body at (60, 70), 80 by 100, has its corner at
    // (20, 20), plus the node's (100, 10). The face's corner is at (40, 125), so the mouth's is at
    // (50, 132), or (150, 142) on screen.
    ASSERT_EQ(recorder.fills.size(), 4u);
    // body, head, the face's mouth (on the head, under the arm), arm.
    EXPECT_EQ(recorder.fills[0].rect, Rect(100 + 20, 10 + 20, 80, 100));
    EXPECT_EQ(recorder.fills[0].color, Color4B(200, 120, 40, 128));
    EXPECT_EQ(recorder.fills[1].color, Color4B(90, 160, 220, 128));
    // The face (40 x 30) is centred on the head's centre (60, 140).
    EXPECT_EQ(recorder.fills[2].rect, Rect(100 + 60 - 20 + 10, 10 + 140 - 15 + 7, 20, 6));
    EXPECT_EQ(recorder.fills[2].color, Color4B(250, 0, 0, 128)) << "the face fades with the body";
    EXPECT_EQ(recorder.fills[3].color, Color4B(10, 20, 30, 128));

    // Dropped so that the next count covers the second frame alone.
    recorder.fills.clear();
    hero->getBone("head")->setVisible(false);
    Director::getInstance()->setRenderer(&recorder);
    m_harness.step();
    Director::getInstance()->setRenderer(&m_harness.renderer());
    // Body and arm are left. Hiding the head also takes out the mouth, which belongs to the face
    // shown on it.
    EXPECT_EQ(recorder.fills.size(), 2u) << "a hidden bone hides its child armature too";
}

// Key poses move bones while a movement plays: between two keys the pose is interpolated, a
// bone carries its child bones and its face along, and a movement without keys leaves the rest
// pose. Malformed keys reject the package.
TEST_F(ArmatureTest, KeyPosesMoveBonesAndTheirChildrenWhileAMovementPlays) {
    writeFile("armature/walker.xml", R"({"name": "walker", "size": [120, 160],
      "bones": [
        {"name": "body", "x": 60, "y": 70, "w": 80, "h": 100, "color": [200, 120, 40]},
        {"name": "head", "parent": "body", "x": 60, "y": 140, "w": 50, "h": 40, "color": [90, 160, 220], "childArmature": "face"}
      ],
      "movements": [
        {"name": "bob", "duration": 1.0, "loop": true,
         "keys": {"body": [{"time": 0, "y": 0}, {"time": 0.5, "y": 10}, {"time": 1.0, "y": 0}],
                  "head": [{"time": 0, "rotation": 0}, {"time": 0.5, "rotation": 90}]}},
        {"name": "still", "duration": 1.0, "loop": true}
      ]})");
    ASSERT_TRUE(load("armature/walker.xml"));
    RectRecorder recorder;
    Armature* walker = Armature::create("walker");
    m_scene->addChild(walker);
    walker->getAnimation()->play("bob");
    m_harness.step(16);  // a quarter of the pass: the body is 5 px up, the head turned 45 degrees
    Director::getInstance()->setRenderer(&recorder);
    m_harness.step();
    Director::getInstance()->setRenderer(&m_harness.renderer());
    ASSERT_EQ(recorder.fills.size(), 3u);
    // The recorded frame is the 17th step, about 0.283 s. The expectations are written in terms of
    // t, so they hold wherever in the first half the pose was taken.
    const float t = walker->getAnimation()->getCurrentTime();
    ASSERT_GT(t, 0.2f);
    ASSERT_LT(t, 0.4f);
    // Key values are offsets from the rest pose. The body goes from 0 to 10 over 0.5 s, that is 20
    // * t, on top of a rest edge at y 20: about 25.7 here.
    EXPECT_NEAR(recorder.fills[0].rect.origin.y, 20 + 20 * t, 0.01f) << "the body rises toward its key";
    EXPECT_NEAR(recorder.fills[0].rect.origin.x, 20, 0.01f);
    // The head turns about its centre, which rises with the body: its bounding box widens.
    const Rect head = recorder.fills[1].rect;
    EXPECT_NEAR(head.getMidY(), 140 + 20 * t, 0.01f);
    // At t = 0.283 the head is turned about 51 degrees, so its 50 by 40 box spans roughly 31.5 +
    // 31 = 62.5 across.
    EXPECT_GT(head.size.width, 50.5f);
    // The face rides on the head: up with the body (its mouth rests at y 135), inside the head.
    const Rect mouth = recorder.fills[2].rect;
    // The mouth's centre rests 5 below the head's, so a turn about the head's centre can only lift
    // it from there. The 5 taken off is slack.
    EXPECT_GT(mouth.getMidY(), 135 + 20 * t - 5);
    EXPECT_TRUE(head.containsPoint(Vec2(mouth.getMidX(), mouth.getMidY())));
    EXPECT_GT(mouth.size.height, 6.5f) << "turned with the head";

    walker->getAnimation()->play("still");
    m_harness.step(3);
    recorder.fills.clear();
    Director::getInstance()->setRenderer(&recorder);
    m_harness.step();
    Director::getInstance()->setRenderer(&m_harness.renderer());
    ASSERT_EQ(recorder.fills.size(), 3u);
    // Rest rects exactly, with nothing left over from "bob": centre minus half the size, so the
    // head's corner is (60 - 25, 140 - 20).
    EXPECT_EQ(recorder.fills[0].rect, Rect(20, 20, 80, 100));
    EXPECT_EQ(recorder.fills[1].rect, Rect(35, 120, 50, 40));

    // In turn: a bone the package does not have, a key past the movement's duration, an object
    // where a list belongs, and a text where a number belongs.
    for (const char* keys : {R"("keys": {"tail": [{"time": 0}]})", R"("keys": {"body": [{"time": 5}]})",
                             R"("keys": {"body": {"time": 0}})", R"("keys": {"body": [{"time": 0, "y": "up"}]})"}) {
        writeFile("armature/broken.xml", std::string(R"({"name": "broken", "size": [10, 10],
          "bones": [{"name": "body"}], "movements": [{"name": "m", "duration": 1, )") + keys + "}]}");
        EXPECT_FALSE(load("armature/broken.xml")) << keys;
    }
}

// A bone's pose worked out straight from the animation, walking up its parents, each parent's
// pose applied after the ones below it; bones at rest are left out.
AffineTransform referencePose(const Bone* bone) {
    const ArmatureAnimation* animation = bone->getArmature()->getAnimation();
    AffineTransform pose;
    for (const Bone* b = bone; b; b = b->getParentBone()) {
        const BonePose p = animation->getBonePose(b->getName());
        // Skipping matters to the bit comparison: a rest pose worked out in full takes the sine of
        // -0, which can leave a -0 that memcmp tells apart from 0.
        if (p.x == 0 && p.y == 0 && p.rotation == 0) continue;
        // Negated because a positive rotation turns clockwise with y pointing up.
        const float radians = -degreesToRadians(p.rotation);
        const float cr = std::cos(radians), sr = std::sin(radians);
        const Vec2 centre = b->getPosition();
        // Read from right to left: bring the bone's centre to the origin, turn, then put it back
        // at the centre plus the offset. In any other order the bone would swing about the
        // armature's origin.
        const AffineTransform local = AffineTransform::translation(centre.x + p.x, centre.y + p.y) *
                                      AffineTransform(cr, sr, -sr, cr, 0, 0) *
                                      AffineTransform::translation(-centre.x, -centre.y);
        // The parent goes on the left, so it is applied last and carries what the child has
        // already done. Swapping the factors would turn the parent inside the child's pose.
        pose = local * pose;
    }
    return pose;
}

// What drawing `armature` under `transform` must give: each shown bone, then the armature on it.
void referenceQuads(const Armature* armature, const AffineTransform& transform, std::vector<AffineTransform>* out) {
    for (const Bone* bone : armature->getBones()) {
        // Skips the bone's quad and the armature on it, but not its child bones. Those have
        // entries of their own and take this bone's pose through referencePose().
        if (!bone->isVisible()) continue;
        const AffineTransform posed = transform * referencePose(bone);
        out->push_back(posed);
        const Armature* child = bone->getChildArmature();
        // An armature that has been moved to another parent is still the bone's child but is no
        // longer drawn from here.
        if (child && child->getParent() == armature)
            referenceQuads(child, posed * child->getNodeToParentTransform(), out);
    }
}

std::string describe(const std::vector<AffineTransform>& list) {
    std::string text;
    // Six numbers of at most 15 characters, with spaces and brackets, come to under 100. Nine
    // significant digits are enough to tell any two floats apart in a failure message.
    char item[160];
    for (const AffineTransform& t : list) {
        std::snprintf(item, sizeof item, "[%.9g %.9g %.9g %.9g %.9g %.9g] ", t.a, t.b, t.c, t.d, t.tx, t.ty);
        text += item;
    }
    return text;
}

// Bit for bit: the same operations in the same order, not merely close.
::testing::AssertionResult sameTransforms(const std::vector<AffineTransform>& drawn,
                                          const std::vector<AffineTransform>& expected) {
    // The sizes are compared first, so the loop never reads past the shorter list.
    bool same = drawn.size() == expected.size();
    for (size_t i = 0; same && i < drawn.size(); ++i)
        same = std::memcmp(&drawn[i], &expected[i], sizeof(AffineTransform)) == 0;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn " << describe(drawn) << "\nexpected " << describe(expected);
}

// Every quad's transform equals the pose worked out afresh from the animation, through time steps
// (the parent's and the face's apart), a wrap, a change of movement (one without keys among them),
// a replay of the one playing, stop and a hidden bone. A bone drawn before its parent and a parent
// at rest in the middle of a chain are in it.
TEST_F(ArmatureTest, DrawnPosesFollowTheAnimationExactlyThroughStepsAndPlays) {
    writeFile("armature/nod.xml", R"({"name": "nod", "size": [40, 30],
      "bones": [{"name": "eye", "x": 20, "y": 15, "w": 10, "h": 6}],
      "movements": [{"name": "blink", "duration": 0.4, "loop": true,
                     "keys": {"eye": [{"time": 0}, {"time": 0.4, "y": 2, "rotation": 20}]}}]})");
    // In "lean" the chest has no keys, so the hand's chain is a moving hand, a chest at rest and a
    // moving hip. The hand is also listed, and so drawn, before the chest it hangs from.
    writeFile("armature/limb.xml", R"({"name": "limb", "size": [120, 160],
      "bones": [
        {"name": "hand", "parent": "chest", "x": 20, "y": 90, "w": 10, "h": 30},
        {"name": "hip", "x": 60, "y": 40, "w": 40, "h": 30},
        {"name": "chest", "parent": "hip", "x": 60, "y": 90, "w": 60, "h": 60},
        {"name": "head", "parent": "chest", "x": 60, "y": 140, "w": 30, "h": 30, "childArmature": "nod"}
      ],
      "movements": [
        {"name": "swing", "duration": 1.0, "loop": true,
         "keys": {"hip": [{"time": 0}, {"time": 0.5, "x": 3, "y": 4, "rotation": 30}, {"time": 1.0}],
                  "chest": [{"time": 0, "rotation": 10}, {"time": 1.0, "rotation": -20}],
                  "head": [{"time": 0, "x": 2}, {"time": 1.0, "y": -3, "rotation": 45}],
                  "hand": [{"time": 0, "rotation": 90}, {"time": 0.5, "x": 5}]}},
        {"name": "lean", "duration": 0.5, "loop": true,
         "keys": {"hip": [{"time": 0, "x": -4, "rotation": -8}, {"time": 0.5, "x": 4}],
                  "head": [{"time": 0, "x": 1, "rotation": -15}],
                  "hand": [{"time": 0, "rotation": 5}, {"time": 0.5, "rotation": 60}]}},
        {"name": "rest", "duration": 0.5, "loop": true}
      ]})");
    ASSERT_TRUE(load("armature/nod.xml"));
    ASSERT_TRUE(load("armature/limb.xml"));
    // Never put in a scene, so the RefPtr keeps it alive and time moves only through the update()
    // calls below.
    RefPtr<Armature> limb(Armature::create("limb"));
    Armature* face = limb->getBone("head")->getChildArmature();
    ASSERT_NE(face, nullptr);
    ArmatureAnimation* animation = limb->getAnimation();
    // Scaled, turned and moved, as a node's transform under a camera would be.
    const AffineTransform place = AffineTransform::translation(300, 50) * AffineTransform(0.8f, 0.6f, -0.6f, 0.8f, 0, 0) *
                                  AffineTransform::scaling(1.5f, 1.5f);
    std::vector<AffineTransform> previous;
    // Does two jobs: expects what is drawn to match the reference, and returns whether it differs
    // from the previous check. Every call therefore also sets what the next one is compared with.
    auto check = [&](const std::string& when) {
        TransformRecorder recorder;
        // Drawn directly under the chosen transform, with no director or frame in between.
        limb->draw(&recorder, place);
        std::vector<AffineTransform> expected;
        referenceQuads(limb.get(), place, &expected);
        EXPECT_TRUE(sameTransforms(recorder.transforms, expected)) << when;
        const bool changed = !sameTransforms(recorder.transforms, previous);
        previous = recorder.transforms;
        return changed;
    };

    animation->play("swing");
    face->getAnimation()->play("blink");
    check("before the first step");
    // "swing" reaches 0.1, 0.35, 0.65 and 1.15 s, so the last step wraps its 1.0 s pass. The face
    // gets half of each and wraps its 0.4 s pass on the same step, from 0.325 to 0.575.
    for (float dt : {0.1f, 0.25f, 0.3f, 0.5f}) {
        limb->update(dt);
        face->update(dt / 2);
        EXPECT_TRUE(check("a step of " + std::to_string(dt))) << "each step moves the pose";
    }
    face->update(0.1f);
    // Only the eye's quad moves here, so a change in the face alone has to show although its owner
    // did not step.
    EXPECT_TRUE(check("the face stepped alone"));
    EXPECT_FALSE(check("drawn again without a step"));

    animation->play("lean");
    // play() changes the pose at once, before any update: "lean" begins with the hip 4 to the left
    // and turned by -8.
    EXPECT_TRUE(check("another movement, not stepped yet"));
    limb->update(0.2f);
    EXPECT_TRUE(check("a step into it"));
    animation->play("lean");
    // The movement is the same but the time goes from 0.2 s back to 0, so a pose remembered by
    // movement alone would be out of date.
    EXPECT_TRUE(check("the same movement played again from its start"));
    limb->update(0.1f);
    animation->play("rest");
    EXPECT_TRUE(check("a movement without keys"));
    limb->update(0.2f);
    // Also shows that stepping the body does not step the face: "blink" would have moved the eye.
    EXPECT_FALSE(check("a step into it")) << "every bone rests";
    animation->play("swing");
    EXPECT_TRUE(check("back to the first movement"));
    limb->update(0.35f);
    // The result is not used. The call makes this pose the one that the stopped armature is
    // compared with.
    check("stepped");
    animation->stop();
    limb->update(0.2f);
    // stop() keeps the last pose and does not go back to rest, and the 0.2 s step after it has no
    // effect.
    EXPECT_FALSE(check("stopped: where it stood"));
    // The chest's quad drops out of the list while hand and head, both hanging from it, keep their
    // transforms.
    limb->getBone("chest")->setVisible(false);
    check("a parent hidden: its children still carry its pose");
}

}  // namespace
