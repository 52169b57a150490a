#pragma once
// The filter sprite: a shader sprite whose program takes no uniforms of its own.
#include <string>

#include "Base/ShaderSprite.h"

class FilterSprite : public ShaderSprite {
public:
    // Drawn with the filter from the start. Null when the frame is not cached.
    static FilterSprite* createWithSpriteFrameName(const std::string& frameName);

    void buildCustomUniforms() override {}
    void setCustomUniforms() override {}

    FilterSprite() = default;
};
