// Whether the video driver SDL chose shows the player a window.
#pragma once

// False for a driver that draws where nobody sees it ("dummy", "offscreen"), unless the player
// asked for that driver by name: `requested` is SDL_VIDEODRIVER as SDL reads it (may be null),
// a driver name or a comma-separated list of them, in any case.
bool videoDriverAccepted(const char* chosen, const char* requested);

// Checks the driver of the video subsystem that SDL has just started. On refusal it leaves the
// reason in SDL's error message and returns false.
bool startedVideoDriverAccepted();
