#pragma once
// Shared set-up of the button, hold-area and armature-actor tests: a running scene in the test
// harness, blank sprite frames of known sizes, armature packages written to a temporary folder,
// and a layer under everything that records the touches that reach it.
#include <SDL.h>
#include <ftw.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Types.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/Texture2D.h"
#include "engine/testing/Harness.h"

namespace controls_test {

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/korvel-controls-XXXXXX";
        if (const char* made = ::mkdtemp(pattern)) m_path = made;
    }
    ~TempDir() {
        if (!m_path.empty()) ::nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// A blank frame of w x h pixels under `name` in the frame cache (replacing one of that name).
inline void addFrame(const std::string& name, int w, int h) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    engine::Texture2D* texture = engine::Texture2D::createWithSurface(surface);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, w, h)), name);
}

inline void removeFrame(const std::string& name) {
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName(name);
}

// Counts what reaches the bottom of the scene: it claims every touch that gets to it.
class TouchCatcher : public engine::Layer {
public:
    static TouchCatcher* create() { return engine::createWithInit<TouchCatcher>(); }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        return true;
    }
    bool onTouchBegan(engine::Touch*, engine::Event*) override {
        ++began;
        return true;
    }
    void onTouchEnded(engine::Touch*, engine::Event*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

// A harness running an empty scene with a touch catcher at its bottom. Writable files and the
// store go to a temporary folder.
class Stage {
public:
    Stage() {
        engine::FileUtils::getInstance()->setWritablePath(dir.path() + "/writable/");
        engine::KeyValueStore::getInstance()->openAt(dir.path() + "/store.sqlite");
        scene = engine::Scene::create();
        catcher = TouchCatcher::create();
        scene->addChild(catcher, -100);
        harness.runScene(scene);
    }

    // Writes a skeleton file (our JSON format) and loads it; true when the data was added.
    bool loadArmature(const std::string& name, const std::string& skeletonJson) {
        const std::string path = dir.path() + "/" + name + ".xml";
        std::ofstream(path) << skeletonJson;
        return engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
            dir.path() + "/" + name + ".png", dir.path() + "/" + name + ".plist", path);
    }

    // The actor packages: "hero" (100 x 160: bones "body" and "head", the head showing "face")
    // with one movement per slot of the actor's table, and "face" with the movements "f0" .. "f31"
    // followed by "run" and "faceonly".
    bool loadActorPackages() {
        Json::Value face;
        face["format"] = "korvel-armature";
        face["version"] = 1;
        face["name"] = "face";
        face["size"] = size(50, 40);
        face["bones"].append(bone("face", "", 25, 20, 50, 40, ""));
        for (int i = 0; i < 32; ++i) face["movements"].append(movement("f" + std::to_string(i), 0.5, false));
        face["movements"].append(movement("run", 0.5, true));
        face["movements"].append(movement("faceonly", 0.5, false));

        Json::Value hero;
        hero["format"] = "korvel-armature";
        hero["version"] = 1;
        hero["name"] = "hero";
        hero["size"] = size(100, 160);
        hero["bones"].append(bone("body", "", 50, 70, 80, 100, ""));
        hero["bones"].append(bone("head", "body", 50, 140, 50, 40, "face"));
        for (const char* name : {"ready", "stum", "knock", "slowturn", "turn", "jump1", "jump2", "jump3", "flyfloor",
                                 "revivi", "swimdeath", "lossanimal", "losspet", "bouncebegin", "bouncedown",
                                 "bounceend", "surpassed", "besurpass", "attack"})
            hero["movements"].append(movement(name, 0.4, false));
        for (const char* name : {"idle", "fly", "ridepet"}) hero["movements"].append(movement(name, 1.0, true));
        Json::Value run = movement("run", 0.5, true);
        Json::Value step;
        step["time"] = 0.2;
        step["name"] = "step";
        step["bone"] = "body";
        run["events"].append(step);
        hero["movements"].append(run);

        Json::StreamWriterBuilder writer;
        return loadArmature("face", Json::writeString(writer, face)) &&
               loadArmature("hero", Json::writeString(writer, hero));
    }

    static Json::Value size(int w, int h) {
        Json::Value value;
        value.append(w);
        value.append(h);
        return value;
    }
    static Json::Value bone(const std::string& name, const std::string& parent, double x, double y, double w,
                            double h, const std::string& child) {
        Json::Value value;
        value["name"] = name;
        value["parent"] = parent;
        value["x"] = x;
        value["y"] = y;
        value["w"] = w;
        value["h"] = h;
        value["color"] = Json::Value(Json::arrayValue);
        for (int c : {120, 120, 120}) value["color"].append(c);
        value["childArmature"] = child;
        value["frame"] = "";
        return value;
    }
    static Json::Value movement(const std::string& name, double duration, bool loop) {
        Json::Value value;
        value["name"] = name;
        value["duration"] = duration;
        value["loop"] = loop;
        value["events"] = Json::Value(Json::arrayValue);
        return value;
    }

    TempDir dir;
    engine::testing::Harness harness;
    engine::Scene* scene = nullptr;
    TouchCatcher* catcher = nullptr;
};

}  // namespace controls_test
