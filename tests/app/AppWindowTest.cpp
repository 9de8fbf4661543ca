// What the App's window gives the X server and takes from it, on either SDL 1.2 library: the
// icon, before and after full screen, and the keys the scenes read.
#include "RealWindowDriver.h"
#include "app/App.h"
#include "gfx/Icon.h"

#include "KeyEvent.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const kCaption = "Morbleck";
const Uint32 kKeyDeliveryMs = 2000;

class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<App>();
        ASSERT_TRUE(app->step());
        ASSERT_EQ(RealWindowDriver::attachToGame(x), "");
    }

    // Pumps SDL's events until the key's entry in the key table reads `held`.
    bool keyTableShows(SDLKey key, bool held)
    {
        const Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < kKeyDeliveryMs) {
            SDL_PumpEvents();
            if ((app->input.keys[key] != 0) == held) {
                return true;
            }
            SDL_Delay(1);
        }
        return false;
    }

    std::unique_ptr<App> app;
    std::unique_ptr<RealWindowDriver> x;
};

// The built-in picture, as the window manager gets it: transparent where the picture is, the
// colours exact elsewhere.
void expectBuiltInIcon(const std::optional<IconPicture>& icon, const char* when)
{
    ASSERT_TRUE(icon.has_value()) << "no icon " << when;
    ASSERT_EQ(icon->width, kIconSize) << when;
    ASSERT_EQ(icon->height, kIconSize) << when;
    const IconPixels expected = readXpmIcon(kIconXpm);
    int wrong = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Ours is 0xRRGGBBAA; the window manager's is 0xAARRGGBB, and transparent is transparent
        // whatever its colour.
        const uint32_t alpha = expected[i] & 0xFF;
        const uint32_t want = alpha == 0 ? 0 : (alpha << 24) | (expected[i] >> 8);
        const uint32_t got = (icon->argb[i] >> 24) == 0 ? 0 : icon->argb[i];
        wrong += got != want ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0) << "pixels of the icon differ " << when;
}

TEST_F(AppWindowTest, WindowCarriesTheBuiltInIconAlsoAfterFullScreenAndBack)
{
    expectBuiltInIcon(x->icon(), "on the new window");
    for (int toggle = 0; toggle < 2; ++toggle) {
        SDL_Event press = keyEvent(SDLK_RETURN, true, KMOD_LALT);
        ASSERT_EQ(SDL_PushEvent(&press), 0);
        ASSERT_TRUE(app->step());
    }
    ASSERT_EQ(app->window.screen->flags & SDL_FULLSCREEN, 0u);
    ASSERT_EQ(x->attach(kCaption), "");
    expectBuiltInIcon(x->icon(), "after full screen and back");
}

// Real key events through the X server land in SDL's key table under the key codes the scenes
// read, and leave it on release.
TEST_F(AppWindowTest, GameKeysFromTheXServerSetAndClearTheirKeyTableEntries)
{
    struct GameKey {
        SDLKey key;
        const char* keysym;
    };
    const GameKey keys[] = {
        {SDLK_SPACE, "space"},    {SDLK_LEFT, "Left"},     {SDLK_RIGHT, "Right"},
        {SDLK_LSHIFT, "Shift_L"}, {SDLK_RETURN, "Return"},
    };
    for (const GameKey& k : keys) {
        x->keyDown(k.keysym);
        EXPECT_TRUE(keyTableShows(k.key, true)) << k.keysym << " pressed";
        x->keyUp(k.keysym);
        EXPECT_TRUE(keyTableShows(k.key, false)) << k.keysym << " released";
    }
}

} // namespace
