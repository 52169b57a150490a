#pragma once
// The loading screen. Loading tag 0: the start-up path (first records, hub preload, configuration
// check, login, hub). Loading tag 1: the run path (tip or versus screen, run preload, run).
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/nodes/Layer.h"
#include "run/ElementGenerator.h"

namespace engine {
class ProgressTimer;
class Ref;
class Scene;
class Sprite;
}  // namespace engine

class LoadingScene : public engine::ColorLayer {
public:
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(LoadingScene)
    ~LoadingScene() override;

    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    // Start-up path.
    void goMainScene();
    void initRoleData();
    void loadMainResource();
    void goMainsource();
    // The hub's own pictures after its list, so the hub's first frame decodes none.
    void loadHubPictures();
    void goLoadConfig();
    void reLoadConfig(engine::Ref* object);
    void onConfigBack(engine::Ref* object);
    void login(int kind);
    void jniLoginCallBack(engine::Ref* object);
    void onLoginBack(engine::Ref* object);
    void downloadQQhead(const std::string& url);
    void downloadQQover(engine::Ref* object);
    void loginOk();
    void onNext();
    void goMainSceneBack();
    void removeMainSceneResource();

    // Run path.
    void goRunScene();
    void loadResource();
    void load1Go();
    // The HUD's pictures after the run's lists, so the run's first frames decode none.
    void loadHudPictures();
    void load2Go();
    void goRunSceneBack();

    // What the two preloads of each path ask for, in order.
    static std::vector<std::string> mainArmatureList(bool withOpening);
    static std::vector<std::string> mainTextureList();
    static std::vector<std::string> runArmatureList(int stage, int role, int pet);
    static std::vector<std::string> runTextureList(int stage);
    // Where the stage's runway segments are.
    static const char* runSegmentFolder(int stage);
    // The map files a run on the stage reads: its segments and the ground tiles.
    static std::vector<std::string> runMapFileList(int stage);
    // The sound effects a run plays (the riding voices of the role, 0-4, among them).
    static std::vector<std::string> runEffectList(int role);
    // The particle effects a run shows.
    static const std::vector<std::string>& runParticleList();
    // The tip picture number for a random draw r in 0-5.
    static int tipNumberFor(int r);

    engine::ProgressTimer* m_progress = nullptr;
    engine::Sprite* m_barBase = nullptr;
    std::vector<std::string> m_mainTextures;
    engine::Sprite* m_tipMask = nullptr;
    engine::Sprite* m_tipRing = nullptr;

private:
    engine::ProgressTimer* makeBar(engine::Node* parent, float x, int z);
    // Decodes m_effects[next], then the next one in the frame after, while the tip shows.
    void preloadEffects(size_t next);
    void addVersusPlayers(engine::Node* background);

    // The map files the run reads (its stage's segments, the tiles), parsed by m_mapReader while
    // the run's pictures load.
    std::vector<std::string> m_effects;
    std::future<ElementGenerator::MapFiles> m_mapFiles;
    std::thread m_mapReader;
};
