// A scripted player that aims at the alien or its satellites and fires; it dodges nothing.
#pragma once

class Alien;
class PlayScene;
class Satellite;
struct SyntheticInput;

// Moves under where the target will be when a shot gets there and fires every other frame
// while lined up. Its aim assumes 16 ms frames. Being hit only costs points, so it never dodges.
class AimingPlayer {
public:
    void act(const PlayScene& play, SyntheticInput& keyboard);

private:
    float targetX(const PlayScene& play) const;
    // Where the satellite will be when a shot fired now reaches its height; false when the
    // shot would not meet it or the alien's body would stop the shot first.
    static bool satelliteMeetsShot(const Alien& alien, const Satellite& satellite, float& x);
    // Where a marching alien will stand when a shot fired now reaches it.
    static float marchLead(const Alien& alien);

    bool firedLastFrame = false;
};
