// How much of the fight's music plays: more layers as the alien is worn down.
#pragma once

// The layers heard at `hitPoints`: 1 from 149 to 100, 2 from 99 to 50, 3 below 50.
int fightLayers(int hitPoints);
