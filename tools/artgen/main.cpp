// artgen: writes every image and sound the game loads, from the sources in this folder.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Font.h"
#include "Icons.h"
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: artgen <outdir> [<icondir>]\n");
        return 2;
    }
    const std::string out = argv[1];
    std::error_code error;
    std::filesystem::create_directories(out + "/img", error);
    std::filesystem::create_directories(out + "/snd", error);

    bool ok = save(out + "/img/sprites.png", encodePng(makeSprites()));
    ok = save(out + "/img/font.png", encodePng(makeFont())) && ok;
    ok = save(out + "/img/title.png", encodePng(makeTitle())) && ok;
    for (const SoundFile& sound : makeSounds())
        ok = save(out + "/snd/" + sound.name, encodeWav(sound.samples)) && ok;
    // The desktop icons live with the packaging files, away from the data the game reads.
    if (argc == 3) {
        const std::string icons = argv[2];
        std::filesystem::create_directories(icons, error);
        for (const IconFile& icon : makeIcons(makeSprites())) {
            std::string name = "/morbleck-" + std::to_string(icon.size) + ".png";
            ok = save(icons + name, encodePng(icon.image)) && ok;
        }
    }
    return ok ? 0 : 1;
}
