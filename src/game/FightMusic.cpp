// The hit points at which the music's layers come in.
#include "game/FightMusic.h"

namespace {

// Below each of these, one more layer: the alien starts with 149, so each layer plays for
// about a third of the fight.
const int kLayerThresholds[] = {100, 50};

} // namespace

int fightLayers(int hitPoints)
{
    int layers = 1;
    for (int threshold : kLayerThresholds) {
        if (hitPoints < threshold) {
            ++layers;
        }
    }
    return layers;
}
