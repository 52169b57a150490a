#pragma once
// The four spawn callbacks through which the segment schedulers (and the run mode's own rules)
// put elements on the runway. The run mode implements them; a record lives only for the call.
#include "run/BarrierInfo.h"
#include "run/CoinInfo.h"
#include "run/RidableAnimalInfo.h"
#include "run/VillagerInfo.h"

class RunwayGenerator {
public:
    virtual ~RunwayGenerator() = default;

    virtual void onGenerateBarrier(const BarrierInfo& info) = 0;
    virtual void onGenerateVillager(const VillagerInfo& info) = 0;
    virtual void onGenerateRidableAnimal(const RidableAnimalInfo& info) = 0;
    virtual void onGenerateCoin(const CoinInfo& info) = 0;
};
