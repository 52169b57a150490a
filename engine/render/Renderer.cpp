/*
 * Keeps the stack of clip rectangles that the back ends share, and makes a back end from its name.
 * A push stores the rectangle already cut by the one below it, so a pop only has to drop the top
 * entry to bring the outer clip back. Both then call onClipChanged, where the back end reads the
 * new top of the stack.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/SdlRenderer.h"

namespace engine {

const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
const BlendFunc BlendFunc::ADDITIVE{BlendFactor::SrcAlpha, BlendFactor::One};
const BlendFunc BlendFunc::SCREEN{BlendFactor::OneMinusDstColor, BlendFactor::One};
const BlendFunc BlendFunc::DISABLE{BlendFactor::One, BlendFactor::Zero};

// Pushing (50, 50, 100, 100) inside (0, 0, 100, 100) stores (50, 50, 50, 50).
void Renderer::pushClipRect(const Rect& designRect) {
    Rect clip = designRect;
    // One negative side empties both, so the intersection below never starts from an inverted
    // rectangle.
    if (clip.size.width < 0 || clip.size.height < 0) clip.size = Size::ZERO;
    if (!m_clips.empty()) {
        const Rect& outer = m_clips.back();
        const float minX = std::max(clip.getMinX(), outer.getMinX());
        const float minY = std::max(clip.getMinY(), outer.getMinY());
        const float maxX = std::min(clip.getMaxX(), outer.getMaxX());
        const float maxY = std::min(clip.getMaxY(), outer.getMaxY());
        // Disjoint rectangles leave an empty clip at the inner one's corner.
        clip = Rect(minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY));
    }
    m_clips.push_back(clip);
    onClipChanged();
}

void Renderer::popClipRect() {
    // An unmatched pop leaves the stack alone, since pop_back on an empty vector is undefined.
    if (m_clips.empty()) {
        ELOG_WARN("render", "popClipRect without a pushed clip rectangle; ignored");
        return;
    }
    m_clips.pop_back();
    onClipChanged();
}

std::unique_ptr<Renderer> createRenderer(const std::string& kind) {
    if (kind == "null") return std::make_unique<NullRenderer>();
    if (kind == "offscreen") return SdlRenderer::createOffscreen();
    if (kind == "window") return SdlRenderer::createWindow();
    ELOG_ERROR("render", "unknown renderer '%s' (null, offscreen or window); using the null renderer", kind.c_str());
    return std::make_unique<NullRenderer>();
}

}  // namespace engine
