// How a game ended, handed from the play scene to the game-over scene.
#pragma once

enum GameOutcome {
    // The alien's hit points ran out and it rose off the top of the screen.
    AlienDefeated = 0,
    // The alien came down to the bottom of the screen and sank off it.
    AlienLanded = 1,
};
