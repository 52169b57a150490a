#pragma once
// Shared by the run-world map tests: a temporary Resources root with files written on demand,
// and sprite frames of chosen sizes made in memory.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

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

}  // namespace runmap
