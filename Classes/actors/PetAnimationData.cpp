/*
 * Creates an empty set of movement names for PetData to fill.
 */
#include "actors/PetAnimationData.h"

PetAnimationData* PetAnimationData::create() { return engine::createWithInit<PetAnimationData>(); }

bool PetAnimationData::init() { return true; }
