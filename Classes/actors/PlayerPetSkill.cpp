// The hero's pet skill and the pets he meets on the runway.
#include "actors/Player.h"

#include "Base/ZelqData.h"

void Player::onCollideWith(Pet*) {
    // Runway pets and the catch-pet event arrive with those actors.
}

void Player::preLaunchPetSkill() {
    // The pet skill arrives with the skill pets.
}

void Player::launchPetSkill(Pet* pet) {
    // The pet skill arrives with the skill pets.
    (void)pet;
}

void Player::startPetSkill() {}
void Player::ridePetOver() {}
void Player::endPetSkill() {}
void Player::releasePet() {}
void Player::ridePetOK() {}
void Player::LossPetOK() {}
void Player::setTmpPetToNull() { m_skillPet = nullptr; }

bool Player::isCanSwitchPerspective() const {
    return ZelqData::getInstance()->getCurrentSceneName() == "default" && !m_isRiding && m_state != PetSkill &&
           m_state != CatchPet && !m_isHoldVHead;
}
