#pragma once
// Numbers and helpers that several of the hero's source files share (private to the hero).
#include <string>

#include "engine/armature/ArmatureAnimation.h"
#include "Base/ArmaturePlayer.h"

namespace player_shared {

// Toast kinds.
constexpr unsigned kTipBone = 0;
constexpr unsigned kTipMagnet = 4;
constexpr unsigned kTipShield = 5;
constexpr unsigned kTipMagnetEnd = 13;
constexpr unsigned kTipShieldBroken = 14;
constexpr unsigned kTipLifeLost = 15;

// HUD prop indicators.
constexpr int kIconMagnet = 0;
constexpr int kIconShield = 1;
constexpr int kIconGoldDouble = 2;
constexpr int kIconGlide = 3;
constexpr int kIconDash = 4;

// Pets with run effects of their own.
constexpr int kPetFreeRevive = 8;
constexpr int kPetEndlessMagnet = 9;
constexpr float kEndlessMagnetTime = 10000.0f;

// Above every priority the armature's own movements use.
constexpr int kForcedPriority = 100;

constexpr int kStageForest = 2;

inline bool playing(ArmaturePlayer* armature, const std::string& movement) {
    if (!armature || movement.empty() || !armature->getAnimation()) return false;
    return armature->getAnimation()->getCurrentMovementID() == movement;
}

}  // namespace player_shared
