/*
 * Builds the barrier name record; init always succeeds, since the names come from the header's
 * initializers.
 */
#include "actors/playActionData.h"

playActionData* playActionData::create() { return engine::createWithInit<playActionData>(); }

bool playActionData::init() { return true; }
