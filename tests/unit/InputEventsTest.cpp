// The event table: quit keys, Alt+Enter, mouse fields and the text-entry facility.
#include "app/InputEvents.h"
#include "app/InputState.h"

#include "KeyEvent.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Feeds hand-built SDL events to handleEvent and checks its two results: the action it returns and
// the changes it makes to the InputState passed in. The key and focus tables start each row from a
// fresh state, while the mouse and text tests carry one state through a series of events, so the
// order of their steps matters. A KeyCase row is one key event with its modifiers and the action
// it should give.
struct KeyCase {
    const char* what;
    SDLKey sym;
    bool pressed;
    int mod;
    InputAction expected;
};

TEST(InputEvents, QuitAndFullscreenKeys)
{
    const KeyCase cases[] = {
        {"Escape press quits", SDLK_ESCAPE, true, KMOD_NONE, InputAction::Quit},
        {"Escape release quits too", SDLK_ESCAPE, false, KMOD_NONE, InputAction::Quit},
        {"left Alt+Enter toggles", SDLK_RETURN, true, KMOD_LALT, InputAction::ToggleFullscreen},
        {"right Alt+Enter toggles", SDLK_RETURN, true, KMOD_RALT, InputAction::ToggleFullscreen},
        {"Alt+Enter release does nothing", SDLK_RETURN, false, KMOD_LALT, InputAction::None},
        {"Shift+Enter does nothing", SDLK_RETURN, true, KMOD_LSHIFT, InputAction::None},
        {"Ctrl+Enter does nothing", SDLK_RETURN, true, KMOD_LCTRL, InputAction::None},
        {"plain Enter does nothing", SDLK_RETURN, true, KMOD_NONE, InputAction::None},
        {"Space does nothing", SDLK_SPACE, true, KMOD_NONE, InputAction::None},
    };
    for (const KeyCase& c : cases) {
        InputState input{};
        EXPECT_EQ(handleEvent(keyEvent(c.sym, c.pressed, c.mod), input), c.expected) << c.what;
        // The modifiers are stored even when the action is None, but only their low byte:
        // KMOD_LCTRL (0x40) is kept, while KMOD_LALT (0x100) becomes 0.
        EXPECT_EQ(input.modifiers, Uint8(c.mod & 0xFF)) << c.what;
    }
}

TEST(InputEvents, CloseButtonQuits)
{
    InputState input{};
    SDL_Event event;
    // SDL_Event is a union, so the whole of it is cleared before the fields of one member are set.
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_QUIT;
    EXPECT_EQ(handleEvent(event, input), InputAction::Quit);
}

TEST(InputEvents, TheKeyboardFocusAndIconifyingCountThePointerDoesNot)
{
    // state is a bit mask, so one event can report several changes; the third row sets two bits
    // and still expects a single FocusLost.
    const struct {
        const char* what;
        Uint8 gain;
        Uint8 state;
        InputAction expected;
    } cases[] = {
        {"keyboard focus lost", 0, SDL_APPINPUTFOCUS, InputAction::FocusLost},
        {"iconified", 0, SDL_APPACTIVE, InputAction::FocusLost},
        {"both at once", 0, SDL_APPINPUTFOCUS | SDL_APPACTIVE, InputAction::FocusLost},
        {"pointer left", 0, SDL_APPMOUSEFOCUS, InputAction::None},
        {"keyboard focus back", 1, SDL_APPINPUTFOCUS, InputAction::FocusGained},
        {"restored", 1, SDL_APPACTIVE, InputAction::FocusGained},
        {"pointer back", 1, SDL_APPMOUSEFOCUS, InputAction::None},
    };
    for (const auto& c : cases) {
        InputState input{};
        EXPECT_EQ(handleEvent(activeEvent(c.gain, c.state), input), c.expected) << c.what;
    }
}

TEST(InputEvents, MouseEventsAreAppliedInOrder)
{
    InputState input{};
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 10;
    event.motion.y = 20;
    handleEvent(event, input);
    // The second motion replaces the first, so only the latest position is left to check.
    event.motion.x = 600;
    event.motion.y = 470;
    handleEvent(event, input);
    EXPECT_EQ(input.mouseX, 600);
    EXPECT_EQ(input.mouseY, 470);

    // Button numbers are ORed in as bit patterns: 1 | 2 = 3, and releasing 1 leaves 2.
    const struct {
        Uint8 type;
        Uint8 button;
        int expected;
    } buttons[] = {
        {SDL_MOUSEBUTTONDOWN, 1, 1}, {SDL_MOUSEBUTTONDOWN, 2, 3}, {SDL_MOUSEBUTTONUP, 1, 2},
        {SDL_MOUSEBUTTONDOWN, 4, 6}, {SDL_MOUSEBUTTONUP, 3, 4},
    };
    std::memset(&event, 0, sizeof(event));
    // The button state carries over from row to row. After 2, pressing 4 gives 2 | 4 = 6, and
    // releasing 3 clears bits 1 and 2 and leaves 4, although button 3 was never pressed.
    for (const auto& b : buttons) {
        event.type = b.type;
        event.button.button = b.button;
        event.button.state = b.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        handleEvent(event, input);
        EXPECT_EQ(input.mouseButtons, b.expected);
    }
}

// Gives each test an empty text buffer with entry switched on. The state points into the fixture's
// own buffer, so both live equally long.
class TextEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(buffer, 0, sizeof(buffer));
        input.text = buffer;
        // Smaller than the 8-byte buffer, so the limit under test is this number and not the
        // array's size.
        input.textCapacity = 3;
        input.textEnabled = 1;
    }
    void press(SDLKey sym, Uint16 unicode) { handleEvent(keyEvent(sym, true, 0, unicode), input); }

    char buffer[8];
    InputState input{};
};

TEST_F(TextEntryTest, AppendsSevenBitCharactersUpToCapacityAndBackspaceStillWorks)
{
    // Backspace on empty text has to leave the length at 0 and not take it below.
    press(SDLK_BACKSPACE, 8);
    EXPECT_EQ(input.textLength, 0);
    press(SDLK_a, 'a');
    press(SDLK_UNKNOWN, 0);                              // code 0 is ignored
    press(SDLK_UNKNOWN, 0xE9);                           // beyond 7 bits is ignored
    handleEvent(keyEvent(SDLK_b, false, 0, 'b'), input); // releases edit nothing
    press(SDLK_b, 'b');
    press(SDLK_RETURN, 13); // Return is not excluded
    press(SDLK_c, 'c');     // full
    // The 'a', the 'b' and the Return fill the three places, so the 'c' is dropped.
    EXPECT_EQ(input.textLength, 3);
    EXPECT_EQ(std::string(buffer, 3), std::string("ab\r"));
    // Works although the text is full, and also zeroes the place it frees: buffer[2] held the
    // Return character.
    press(SDLK_BACKSPACE, 8);
    EXPECT_EQ(input.textLength, 2);
    EXPECT_EQ(buffer[2], 0);
}

TEST_F(TextEntryTest, OffByDefault)
{
    // Undoes only the switch made in SetUp. The buffer and capacity stay usable, so nothing but
    // this flag can keep the 'a' out.
    input.textEnabled = 0;
    press(SDLK_a, 'a');
    EXPECT_EQ(input.textLength, 0);
}

} // namespace
