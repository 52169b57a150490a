#pragma once
// The one place that replaces the whole screen. Screens are asked for by tag; the scene built by
// the last change is the usual parent of dialogs, the loading spinner and tips.
#include <functional>

namespace engine {
class Scene;
}  // namespace engine

class SceneManager {
public:
    // Screen numbers: -1 none (a change to it does nothing), 0 logo, 1 main hub, 2 run, 3 loading.
    typedef int SceneTag;
    static constexpr SceneTag TAG_NONE = -1;
    static constexpr SceneTag TAG_LOGO = 0;
    static constexpr SceneTag TAG_MAIN = 1;
    static constexpr SceneTag TAG_RUN = 2;
    static constexpr SceneTag TAG_LOADING = 3;

    // Builds a new, autoreleased scene holding a new layer of its screen.
    using SceneFactory = std::function<engine::Scene*()>;

    static SceneManager* getInstance();
    // Deletes the manager; the current scene is left to the engine.
    static void destoryInstance();

    // Builds the tag's scene and makes it current at once, then runs it directly (the first
    // scene) or fades to it over 0.5 s through black. -1, or a tag without a screen number,
    // changes nothing.
    void changeScene(SceneTag tag);
    // The same, always through the fade.
    void replaceScene(SceneTag tag);

    // Sets (or with an empty factory clears) the builder of a tag 0-3; false for other tags.
    // A tag without one shows an empty scene. Registrations outlive destoryInstance.
    static bool registerScene(SceneTag tag, SceneFactory factory);

    // The scene of the last change (the incoming one during a fade), not retained; null before the first.
    engine::Scene* m_curScene;
    // The tag of that scene; -1 before the first change.
    int m_curTag;

private:
    SceneManager();
    ~SceneManager() = default;
    engine::Scene* buildScene(SceneTag tag);
    void switchTo(SceneTag tag, bool alwaysFade);
};
