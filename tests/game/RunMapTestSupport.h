#pragma once
// Shared by the run-world map tests: a temporary Resources root with files written on demand,
// sprite frames of chosen sizes made in memory, and a run mode stand-in that records spawns.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Base/ZelqData.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "run/SegmentSchedulerHost.h"

namespace runmap {

class TempResources {
public:
    TempResources() {
        char pattern[] = "/tmp/korvel-runmap-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_dir = made ? made : "/tmp/korvel-runmap";
        std::filesystem::create_directories(m_dir + "/res");
        std::filesystem::create_directories(m_dir + "/data");
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_oldRoot = files->getResourceRoot();
        files->setResourceRoot(m_dir + "/res");
        files->setWritablePath(m_dir + "/data");
        engine::KeyValueStore::getInstance()->openAt(m_dir + "/data/store.sqlite");
    }
    ~TempResources() {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::destroyInstance();
        engine::KeyValueStore::getInstance()->openAt(m_dir + "/closed.sqlite");
        engine::FileUtils::getInstance()->setResourceRoot(m_oldRoot);
        std::error_code error;
        std::filesystem::remove_all(m_dir, error);
    }
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    // Writes a file under the Resources root.
    void write(const std::string& name, const std::string& text) const {
        const std::filesystem::path path = m_dir + "/res/" + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
    std::string m_oldRoot;
};

// The blackboard's run flags that the segment schedulers read, as a fresh land run has them.
inline void resetSchedulerFlags() {
    ZelqData* data = ZelqData::getInstance();
    data->setCurrentSceneName("default");
    data->setPlayerDistance(0);
    data->setStartPointOnLand(0);
    data->setWaterStartPoint(0);
    data->setIsVHeadAppear(false);
    data->setRunType(0);
    data->setIsCatchPet(false);
    data->setIsTaskMode(false);
    data->setIsTaskComplete(false);
}

// Registers a sprite frame of the given size (a solid texture of that size).
inline void addFrame(const std::string& name, int w, int h) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w > 0 ? w : 1, h > 0 ? h : 1, 32, SDL_PIXELFORMAT_RGBA32);
    engine::Texture2D* texture = engine::Texture2D::createWithSurface(surface);
    ASSERT_NE(texture, nullptr);
    engine::SpriteFrame* frame = engine::SpriteFrame::createWithTexture(
        texture, engine::Rect(0, 0, static_cast<float>(w > 0 ? w : 1), static_cast<float>(h > 0 ? h : 1)), false,
        engine::Vec2::ZERO, engine::Size(static_cast<float>(w), static_cast<float>(h)));
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
}

// A segment scheduler's run mode that only records what it is asked to spawn and which segment
// files were read; the hero stands at `heroX`.
class Recorder : public SegmentSchedulerHost {
public:
    void onGenerateBarrier(const BarrierInfo& info) override { barriers.push_back(info); }
    void onGenerateVillager(const VillagerInfo& info) override { villagers.push_back(info); }
    void onGenerateRidableAnimal(const RidableAnimalInfo& info) override { mounts.push_back(info); }
    void onGenerateCoin(const CoinInfo& info) override { coins.push_back(info); }
    bool isCanGo() override { return true; }
    float playerDistance() override { return heroX; }
    bool isPlayerHoldVHead() override { return false; }
    bool hasCatchPet() override { return false; }
    void generateCatchPetBarrier() override {}
    void onGenerateVHead(const float&) override {}
    void handleTaskModeProp() override {}
    int getTaskModeSeq(int seq) override { return seq; }
    std::string taskPropKind() override { return ""; }
    bool getIsUpdateDis() override { return false; }
    void setIsUpdateDis(bool) override {}
    void updataMapInfo(std::string text) override { files.push_back(text); }
    void onGenerateProp(const PropInfo& info) override { props.push_back(info); }
    void onGenerateWBarrier(const BarrierToWaterInfo& info) override { waterBarriers.push_back(info); }

    float heroX = 300;
    std::vector<std::string> files;
    std::vector<BarrierInfo> barriers;
    std::vector<VillagerInfo> villagers;
    std::vector<RidableAnimalInfo> mounts;
    std::vector<CoinInfo> coins;
    std::vector<PropInfo> props;
    std::vector<BarrierToWaterInfo> waterBarriers;
};

}  // namespace runmap
