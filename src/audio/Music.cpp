// The music player: SDL_mixer's music hook decodes the Ogg files with libvorbisfile on the audio
// thread and MusicMix sums their layers; the game's thread only opens files and sets the mix. In
// the browser the page plays it.
#include "audio/Music.h"

#include "audio/Sound.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include "audio/MusicMix.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#endif

namespace {

// The music goes silent for the run, not for good: nothing is saved.
bool mutedForRun = false;

} // namespace

bool musicMuted()
{
    return mutedForRun;
}

#ifdef __EMSCRIPTEN__

// The page plays the music (web/page/music.mjs): it fetches the files after the game's first
// frame, decodes them with Web Audio and mixes them with the desktop's MusicMix, compiled into
// its master bus's audio worklet. Each call hands the page the audio context of Emscripten's
// mixer, which exists once the audio device is open; without it the page does nothing.

// clang-format off
EM_JS(void, pageMusic, (int call, int value), {
    const calls = ["startFight", "setLayers", "fadeOut", "playCue", "stop", "setMuted",
                   "setPaused"];
    if (Module.music) {
        Module.music[calls[call]](SDL.audioContext, value);
    }
});
// clang-format on

namespace {

// The order of the names in pageMusic.
enum PageMusicCall { kStartFight, kSetLayers, kFadeOut, kPlayCue, kStop, kSetMuted, kSetPaused };

} // namespace

void startFightMusic(int layers)
{
    if (!openAudio()) {
        return;
    }
    pageMusic(kSetMuted, mutedForRun ? 1 : 0);
    pageMusic(kStartFight, layers);
}

void setFightLayers(int layers)
{
    pageMusic(kSetLayers, layers);
}

void fadeOutMusic()
{
    pageMusic(kFadeOut, 0);
}

void playMusicCue(MusicCue cue)
{
    if (!openAudio()) {
        return;
    }
    pageMusic(kPlayCue, cue == MusicCue::Won ? 0 : 1);
}

void stopMusic()
{
    pageMusic(kStop, 0);
}

void pauseMusic()
{
    pageMusic(kSetPaused, 1);
}

void resumeMusic()
{
    pageMusic(kSetPaused, 0);
}

void toggleMusicMuted()
{
    mutedForRun = !mutedForRun;
    pageMusic(kSetMuted, mutedForRun ? 1 : 0);
}

#else

namespace {

const char* const kMusicDirectory = "./data/music/";
const char* const kFightFiles[] = {"fight1.ogg", "fight2.ogg", "fight3.ogg"};
const int kFightLayers = int(sizeof kFightFiles / sizeof kFightFiles[0]);
const char* const kWonFile = "won.ogg";
const char* const kLandedFile = "landed.ogg";
// The score's format: 44100 frames a second of 16-bit stereo, as the mixer runs, and a bar of
// four beats at 150 a minute.
const long kRate = 44100;
const int kChannels = MusicMix::kChannels;
const int32_t kBarFrames = 70560;
// Frames decoded at a time into each layer's buffer.
const int kChunkFrames = 1024;
const int kHolesSkipped = 8;
// The least silence between the fight's fade and a cue. A game at 16 ms frames leaves more (its
// shortest end, a landing, lasts about 0.43 s, the fade 0.3 s), so this holds a cue back only
// when the sound device has fallen behind the game.
const int32_t kCueRestFrames = kRate / 10;

// A piece of music, opened on its first use and kept for the run, so that games do not open,
// set up and free the same files again and again. A piece that fails to open is reported once,
// and silent for the run.
struct Piece {
    const char* const* names;
    int count;
    bool looping;
    bool tried = false;
    OggVorbis_File* files[MusicMix::kMaxLayers] = {};
};

// What the audio thread plays. Everything in it changes only under SDL_LockAudio.
struct Player {
    OggVorbis_File* layers[MusicMix::kMaxLayers] = {};
    int layerCount = 0;
    bool looping = false;
    bool paused = false;
    MusicMix mix{kBarFrames, int32_t(kRate)};
    int16_t buffers[MusicMix::kMaxLayers][kChunkFrames * kChannels];
    // Frames of silence written since the music stopped, up to kCueRestFrames.
    int32_t silentFrames = 0;
    // A cue asked for before the fade and the rest after it are over, when the device plays
    // behind the game: it waits for them, so that the fade is heard whole.
    Piece* waitingCue = nullptr;
};

Player* player = nullptr;

// Fills `frames` frames from the file; a loop starts again from its first frame at the end.
// Returns false at the end of a file that does not loop, or when it cannot be read.
bool decode(OggVorbis_File* file, bool looping, int16_t* out, int frames)
{
    const int bytesPerFrame = int(sizeof(int16_t)) * kChannels;
    char* bytes = reinterpret_cast<char*>(out);
    int wanted = frames * bytesPerFrame;
    // A damaged file may report a gap again and again; a few are skipped, then it ends.
    int holes = 0;
    while (wanted > 0) {
        int section = 0;
        const long got =
            ov_read(file, bytes, wanted, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        if (got > 0) {
            bytes += got;
            wanted -= int(got);
        } else if (got == OV_HOLE && ++holes < kHolesSkipped) {
            continue;
        } else if (got == 0 && looping && ov_pcm_seek(file, 0) == 0) {
            continue;
        } else {
            // The rest is silence.
            std::memset(bytes, 0, size_t(wanted));
            return false;
        }
    }
    return true;
}

// The piece plays from its first frame, with `layers` heard; none stops the music. Made with
// the audio lock held.
void handOver(Piece* piece, int layers)
{
    const int count = piece != nullptr ? piece->count : 0;
    for (int i = 0; i < MusicMix::kMaxLayers; ++i) {
        player->layers[i] = i < count ? piece->files[i] : nullptr;
        if (i < count) {
            ov_pcm_seek(piece->files[i], 0);
        }
    }
    player->layerCount = count;
    player->looping = piece != nullptr && piece->looping;
    player->silentFrames = 0;
    if (count > 0) {
        player->mix.start(count, layers);
    } else {
        player->mix.stop();
    }
}

// SDL_mixer's music hook, on the audio thread with the audio lock held: it writes the music into
// the buffer before the effects are added to it.
void playMusic(void*, Uint8* stream, int length)
{
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    int frames = length / int(sizeof(int16_t) * kChannels);
    if (player->paused) {
        std::memset(stream, 0, size_t(length));
        return;
    }
    const int16_t* layers[MusicMix::kMaxLayers];
    while (frames > 0) {
        if (!player->mix.playing()) {
            // Silence, up to the end of a waiting cue's rest.
            const int32_t rest = kCueRestFrames - player->silentFrames;
            if (player->waitingCue != nullptr && rest <= 0) {
                handOver(player->waitingCue, 1);
                player->waitingCue = nullptr;
                continue;
            }
            const int silent = player->waitingCue != nullptr && rest < frames ? int(rest) : frames;
            player->silentFrames = std::min(kCueRestFrames, player->silentFrames + silent);
            std::memset(out, 0, size_t(silent) * sizeof(int16_t) * kChannels);
            out += silent * kChannels;
            frames -= silent;
            continue;
        }
        const int chunk = frames < kChunkFrames ? frames : kChunkFrames;
        bool ended = false;
        for (int i = 0; i < player->layerCount; ++i) {
            ended = !decode(player->layers[i], player->looping, player->buffers[i], chunk) || ended;
            layers[i] = player->buffers[i];
        }
        player->mix.mix(layers, out, chunk);
        if (ended) {
            player->mix.stop();
        }
        out += chunk * kChannels;
        frames -= chunk;
    }
}

// The player exists once the device is open in the format the score is in; until then, and on
// a device that mixes in another, there is no music.
bool ready()
{
    static bool tried = false;
    if (!tried && openAudio()) {
        tried = true;
        int rate = 0;
        Uint16 format = 0;
        int channels = 0;
        if (Mix_QuerySpec(&rate, &format, &channels) != 0 && rate == kRate &&
            format == AUDIO_S16SYS && channels == kChannels) {
            // Lives until the process ends: the audio thread may use it up to SDL_Quit.
            player = new Player();
            player->mix.setMuted(mutedForRun);
            Mix_HookMusic(playMusic, player);
        }
    }
    return player != nullptr;
}

void closeFiles(OggVorbis_File* files[], int count)
{
    for (int i = 0; i < count; ++i) {
        ov_clear(files[i]);
        delete files[i];
        files[i] = nullptr;
    }
}

// Opens the files as one piece of music: each must be the score's format, and every layer as
// long as the first. A file that is not is reported and closed; then none is kept.
// A loop is a whole number of bars.
bool openFiles(const char* const names[], int count, bool looping, OggVorbis_File* files[])
{
    bool allOpen = true;
    ogg_int64_t length = -1;
    int opened = 0;
    for (int i = 0; i < count; ++i) {
        const std::string path = std::string(kMusicDirectory) + names[i];
        OggVorbis_File* file = new OggVorbis_File;
        bool fits = ov_fopen(path.c_str(), file) == 0;
        if (fits) {
            const vorbis_info* info = ov_info(file, -1);
            const ogg_int64_t frames = ov_pcm_total(file, -1);
            fits = info != nullptr && info->rate == kRate && info->channels == kChannels &&
                   frames > 0 && (length < 0 || frames == length) &&
                   (!looping || frames % kBarFrames == 0);
            length = length < 0 ? frames : length;
            files[opened++] = file;
        } else {
            delete file;
        }
        if (!fits) {
            std::fprintf(stderr, "%s missing or corrupt.\n", path.c_str());
            allOpen = false;
        }
    }
    if (!allOpen) {
        closeFiles(files, opened);
    }
    return allOpen;
}

Piece fight{kFightFiles, kFightLayers, true};
const char* const kWonFiles[] = {kWonFile};
Piece won{kWonFiles, 1, false};
const char* const kLandedFiles[] = {kLandedFile};
Piece landed{kLandedFiles, 1, false};

bool openOnce(Piece& piece)
{
    if (!piece.tried) {
        piece.tried = true;
        openFiles(piece.names, piece.count, piece.looping, piece.files);
    }
    return piece.files[0] != nullptr;
}

// Hands the piece to the audio thread; a cue waits there for the fade to end.
void play(Piece* piece, int layers)
{
    SDL_LockAudio();
    const bool cue = piece != nullptr && !piece->looping;
    const bool resting = !player->mix.playing() && player->silentFrames < kCueRestFrames;
    if (cue && (player->mix.fadingOut() || resting)) {
        player->waitingCue = piece;
    } else {
        player->waitingCue = nullptr;
        handOver(piece, layers);
    }
    SDL_UnlockAudio();
}

} // namespace

void startFightMusic(int layers)
{
    if (!ready()) {
        return;
    }
    // The cues are opened with the fight, so that all the music's memory is taken as the first
    // game starts and none as it ends.
    openOnce(won);
    openOnce(landed);
    play(openOnce(fight) ? &fight : nullptr, layers);
}

void setFightLayers(int layers)
{
    if (player == nullptr) {
        return;
    }
    SDL_LockAudio();
    if (player->looping && player->mix.wantedLayers() != layers) {
        player->mix.setLayers(layers);
    }
    SDL_UnlockAudio();
}

void fadeOutMusic()
{
    if (player == nullptr) {
        return;
    }
    SDL_LockAudio();
    player->mix.fadeOut();
    SDL_UnlockAudio();
}

void playMusicCue(MusicCue cue)
{
    if (!ready()) {
        return;
    }
    Piece& piece = cue == MusicCue::Won ? won : landed;
    play(openOnce(piece) ? &piece : nullptr, 1);
}

void stopMusic()
{
    if (player == nullptr) {
        return;
    }
    play(nullptr, 0);
}

void toggleMusicMuted()
{
    mutedForRun = !mutedForRun;
    if (player == nullptr) {
        return;
    }
    SDL_LockAudio();
    player->mix.setMuted(mutedForRun);
    SDL_UnlockAudio();
}

void pauseMusic()
{
    if (player == nullptr) {
        return;
    }
    SDL_LockAudio();
    player->paused = true;
    SDL_UnlockAudio();
}

void resumeMusic()
{
    if (player == nullptr) {
        return;
    }
    SDL_LockAudio();
    player->paused = false;
    SDL_UnlockAudio();
}

#endif
