#pragma once
// Decoration: sun rays. The strip fills itself with groups of three rays, each picture drawn at
// random from the list and laid out at fixed offsets, with a glitter of "particle/sunstar.plist"
// in the middle; between groups lies a random gap of 0.5 to 1 screen width. Groups that fell
// behind the left margin are dropped like any strip's pictures. No run mode builds it.
#include <string>
#include <vector>

#include "run/PerspectiveLayer.h"
#include "run/RandomedSceneGenerator.h"

class SunLightLayer : public PerspectiveLayer {
public:
    static constexpr const char* PARTICLE_FILE = "particle/sunstar.plist";
    static constexpr int RAYS_PER_GROUP = 3;
    static constexpr float GAP_MIN = 0.5f;
    static constexpr float GAP_MAX = 1.0f;

    // The rays hang down from `topY`; the first group begins at `startX`.
    SunLightLayer(const std::vector<std::string>& pictures, float offsetRate, float topY, float startX);

    // Fills up to the right margin, group by group.
    void addNewTextures() override;

    // x of each ray of a group from the group's start.
    static float rayOffset(int ray);

private:
    RandomedSceneGenerator m_generator;
    float m_topY;
    float m_nextX;
};
