// The music's layers follow the alien's hit points.
#include "game/FightMusic.h"

#include <gtest/gtest.h>

namespace {

struct LayersAt {
    int hitPoints;
    int layers;
};

// A third of the fight each, from the alien's 149 hit points down.
const LayersAt kLayersAt[] = {
    {149, 1}, {100, 1}, {99, 2}, {50, 2}, {49, 3}, {1, 3}, {0, 3},
};

TEST(FightMusicTest, ALayerComesInAsTheAlienLosesEachThird)
{
    for (const LayersAt& row : kLayersAt) {
        EXPECT_EQ(fightLayers(row.hitPoints), row.layers) << row.hitPoints << " hit points";
    }
}

} // namespace
