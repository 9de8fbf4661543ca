// The game's music: the fight's layered loop and the two end cues, streamed from Ogg Vorbis
// files on the audio thread.
#pragma once

// Which cue the game-over screen plays.
enum class MusicCue { Won, Landed };

// Every call is made on the game's thread; none waits for more than the mixer's current buffer.
// Nothing happens while the audio device is not open; a missing or damaged file is reported on
// standard error once, the first time it is needed, and the game plays on without that music.

// The fight's loop from its first bar, with the first `layers` layers heard (1 to 3).
void startFightMusic(int layers);
// The layers heard from the next bar line.
void setFightLayers(int layers);
// The end of a game: the music fades out within a second.
void fadeOutMusic();
// The game-over screen's cue, once.
void playMusicCue(MusicCue cue);
// Whatever plays stops at once: the title screen is silent.
void stopMusic();
// M: the music goes silent and comes back, for this run only; it keeps its place meanwhile.
void toggleMusicMuted();
bool musicMuted();
// The music holds where it stands and goes on from there (with the game's pause).
void pauseMusic();
void resumeMusic();
