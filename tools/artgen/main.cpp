// artgen: writes every image, sound and piece of music the game loads, from the sources here.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Font.h"
#include "Icons.h"
#include "Music.h"
#include "OggWriter.h"
#include "PngWriter.h"
#include "Sounds.h"
#include "Sprites.h"
#include "Title.h"
#include "WavWriter.h"

namespace {

bool save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (writeFile(path, bytes))
        return true;
    std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
    return false;
}

bool saveIcons(const std::string& dir, const std::vector<IconFile>& icons)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    bool ok = true;
    for (const IconFile& icon : icons)
        ok = save(dir + "/" + icon.name, encodePng(icon.image)) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: artgen <outdir> [<icondir> [<webicondir>]]\n");
        return 2;
    }
    const std::string out = argv[1];
    std::error_code error;
    std::filesystem::create_directories(out + "/img", error);
    std::filesystem::create_directories(out + "/snd", error);
    std::filesystem::create_directories(out + "/music", error);

    bool ok = save(out + "/img/sprites.png", encodePng(makeSprites()));
    ok = save(out + "/img/font.png", encodePng(makeFont())) && ok;
    ok = save(out + "/img/title.png", encodePng(makeTitle())) && ok;
    for (const SoundFile& sound : makeSounds())
        ok = save(out + "/snd/" + sound.name, encodeWav(sound.samples)) && ok;
    for (const MusicFile& music : makeMusic())
        ok = save(out + "/music/" + music.name, encodeOgg(music.samples, music.serial)) && ok;
    // The desktop icons live with the packaging files, and the web page's with the page,
    // away from the data the game reads.
    if (argc >= 3)
        ok = saveIcons(argv[2], makeIcons(makeSprites())) && ok;
    if (argc >= 4)
        ok = saveIcons(argv[3], makeWebIcons(makeSprites())) && ok;
    return ok ? 0 : 1;
}
