// The press rules: what the keyboard and the pads hold, what counts as a press, and when a lost
// focus reaches the scenes, as scripts of device events on a clock of our own.
#include "app/PressRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What happens at one moment of a script.
enum Op {
    KeyDown,  // the keyboard presses a key: SDL sets its entry and reports it
    KeyUp,    // and lets go
    SdlHolds, // SDL sets an entry without an event, as SDL 1.2 does when the focus comes back
    SdlLets,  // and clears one
    PadDown,  // a pad's control goes down (device, control, key)
    PadUp,
    PadGone,  // a pad disappears
    AltEnter, // our mode change
    FocusOut,
    FocusIn,
    Frame, // the end of the drain, then the scenes' update
};

// The pad numbers of these scripts: the keyboard is device 0.
const int kPad1 = 1;
const int kPad2 = 2;
// Some scripts give one Start press as two PadDown steps with this same control, one for Return
// and one for Pause. Device and control together are what mark the two keys as a single press.
const int kStart = 7;
const int kSouth = 0;
const int kDpadRight = 15;

// Which fields count depends on op, and the rest keep their defaults. Steps run in the order they
// are listed; nothing sorts them or checks that their times rise.
struct Step {
    // Only AltEnter, FocusIn and Frame hand this time to the rules. On the other steps it just
    // tells the reader when the event falls, and their place in the list is what counts.
    Uint32 at;
    Op op;
    SDLKey key = SDLK_UNKNOWN;
    int device = 0;
    int control = 0;
    // KeyDown: whether the event goes on to the rest of the game (a fresh press).
    bool reaches = true;
    // Frame: the game keys set during the update; the keys the scenes write 0 into; whether the
    // scenes hear of a lost focus first.
    std::vector<SDLKey> seen = {};
    // These are written over the laid table whether or not they were seen. Writing 0 over a 0
    // changes nothing, so a key listed here belongs in seen as well.
    std::vector<SDLKey> consumes = {};
    // The default is checked too: a Frame that does not ask for a notice fails if one comes.
    bool focusNotice = false;
};

Step key(Uint32 at, Op op, SDLKey key, bool reaches = true)
{
    Step step{at, op, key};
    step.reaches = reaches;
    return step;
}
Step pad(Uint32 at, Op op, int device, int control, SDLKey key = SDLK_UNKNOWN)
{
    // Step declares key before device and control, so the arguments change places here. Device and
    // control are both plain ints, and swapping them would still compile.
    return Step{at, op, key, device, control};
}
// List the seen keys in the order of kGameKeys, because play compares them in that order: Return
// before P, Space before Right. The consumed keys may come in any order.
Step frame(Uint32 at, std::vector<SDLKey> seen, std::vector<SDLKey> consumes = {},
           bool focusNotice = false)
{
    Step step{at, Frame};
    step.seen = seen;
    step.consumes = consumes;
    step.focusNotice = focusNotice;
    return step;
}
// For the steps that need neither a key nor a pad: AltEnter, FocusOut and FocusIn.
Step event(Uint32 at, Op op)
{
    return Step{at, op};
}

// Key lists are compared as text so that a failure prints both sides as key numbers. Space and
// Right give "32 275 ", an empty list gives an empty text, and the same keys in another order do
// not match.
std::string names(const std::vector<SDLKey>& keys)
{
    std::string text;
    for (SDLKey key : keys) {
        text += std::to_string(int(key)) + " ";
    }
    return text;
}

struct Script {
    const char* what;
    std::vector<Step> steps;
    // Whether the window has the focus as the rules start.
    bool focused = true;
};

// Runs a script as the App runs the rules: events in order, then at each frame the end of the
// drain, the update between lay and lift, and SDL's own table left as SDL had it.
void play(const Script& script)
{
    // Each script gets its own rules and an empty table, so no held key or pending focus loss
    // carries over from the script before.
    PressRules rules(script.focused);
    // Plays the part of SDL's key state array: one entry for each key, indexed by SDLKey, 1 while
    // the key is held.
    std::vector<Uint8> table(SDLK_LAST, 0);
    int number = 0;
    for (const Step& step : script.steps) {
        ++number;
        // Names the script and the step, counted from 1, in any failure below. The checks do not
        // stop the script, so later failures may only follow from the first one reported.
        SCOPED_TRACE(std::string(script.what) + ", step " + std::to_string(number));
        switch (step.op) {
        case KeyDown:
            // The rules read this entry at the next Frame. Were it left at 0, a held key would
            // look as if it had been let go without an event.
            table[step.key] = 1;
            EXPECT_EQ(rules.keyDown(step.key), step.reaches);
            break;
        case KeyUp:
            table[step.key] = 0;
            rules.keyUp(step.key);
            break;
        case SdlHolds:
            // The rules are told nothing here. They can only find the change when takeUpKeyboard
            // reads the table at the next Frame.
            table[step.key] = 1;
            break;
        case SdlLets:
            table[step.key] = 0;
            break;
        case PadDown:
            // A pad leaves SDL's table alone, so its keys can reach the scenes only by being laid
            // into the table during a Frame.
            rules.press(step.device, step.control, step.key);
            break;
        case PadUp:
            rules.release(step.device, step.control, step.key);
            break;
        case PadGone:
            // Only the device is passed: every control it held is let go at once, while another
            // pad holding the same key keeps it down.
            rules.releaseDevice(step.device);
            break;
        case AltEnter:
            rules.modeChanged(step.at);
            break;
        case FocusOut:
            // No time is passed. Whether the loss is reported or put down to a mode change is
            // settled at a Frame, from that frame's time.
            rules.focusLost();
            break;
        case FocusIn:
            rules.focusGained(step.at);
            break;
        case Frame: {
            // This has to read the table before lay writes to it; otherwise the keys laid for the
            // pads would be taken for keys the keyboard holds.
            rules.takeUpKeyboard(table.data(), step.at);
            // Asked once in each frame, before the update. The scripts expect a loss to be
            // reported in one frame and not again in the next.
            EXPECT_EQ(rules.focusLossDue(step.at), step.focusNotice);
            const std::vector<Uint8> sdlOwn = table;
            // Laying clears entries as well as setting them. A Space that is held but used up has
            // a 1 in SDL's table and must read 0 here, while a Space tapped and already let go has
            // a 0 and must read 1.
            rules.lay(table.data());
            std::vector<SDLKey> seen;
            // Only the game's keys are looked at, so an Escape held in the table does not show up
            // in seen.
            for (SDLKey gameKey : kGameKeys) {
                if (table[gameKey] != 0) {
                    seen.push_back(gameKey);
                }
            }
            EXPECT_EQ(names(seen), names(step.seen));
            for (SDLKey taken : step.consumes) {
                // The scenes have no other way to say that they took a press. The rules must
                // notice the 0 when they lift, or a held Space would fire again in the next frame.
                table[taken] = 0;
            }
            // Lifting does two things: it learns from the zeros which presses were taken, and it
            // puts back what lay changed. It must come before the next event step, which writes to
            // the same table.
            rules.lift(table.data());
            // Every entry is compared, not just the game's keys. A laid key left behind would be
            // read as a keyboard press at the next Frame.
            EXPECT_EQ(table, sdlOwn) << "SDL's table is not SDL's own again";
            break;
        }
        }
    }
}

// A press stays visible until its source lets go or a scene takes it, and being used up belongs to
// the source, not to the key. That is why a keyboard Space fires while the pad's Space is used up,
// and why taking Return from a pad's Start uses up its Pause too.
TEST(PressRules, KeysAndPadsHoldAndPressOncePerFreshPress)
{
    // In the first script Space goes down at 0 and is taken at 16. The repeat at 30 does not reach
    // the game and the frame at 32 sees nothing, though the table still holds a 1. Only the
    // release at 50 makes the press at 70 fresh, and the frame at 80 sees it.
    const Script scripts[] = {
        {"a held key fires once, however often it repeats, and again on a new press",
         {key(0, KeyDown, SDLK_SPACE), frame(16, {SDLK_SPACE}, {SDLK_SPACE}),
          key(30, KeyDown, SDLK_SPACE, false), frame(32, {}), key(40, KeyDown, SDLK_SPACE, false),
          frame(48, {}), key(50, KeyUp, SDLK_SPACE), frame(64, {}), key(70, KeyDown, SDLK_SPACE),
          frame(80, {SDLK_SPACE}, {SDLK_SPACE})}},
        {"a repeating P pauses once",
         {key(0, KeyDown, SDLK_p), frame(16, {SDLK_p}, {SDLK_p}), key(33, KeyDown, SDLK_p, false),
          key(66, KeyDown, SDLK_p, false), frame(70, {})}},
        {"a held arrow is read every frame; its repeats change nothing",
         {key(0, KeyDown, SDLK_RIGHT), frame(16, {SDLK_RIGHT}), key(20, KeyDown, SDLK_RIGHT, false),
          frame(32, {SDLK_RIGHT}), key(40, KeyUp, SDLK_RIGHT), frame(48, {})}},
        {"the keyboard and a pad on one key: held until both let go",
         {key(0, KeyDown, SDLK_RIGHT), pad(1, PadDown, kPad1, kDpadRight, SDLK_RIGHT),
          key(2, KeyUp, SDLK_RIGHT), frame(16, {SDLK_RIGHT}),
          pad(20, PadUp, kPad1, kDpadRight, SDLK_RIGHT), frame(32, {})}},
        {"a keyboard press fires while the pad's press is used up",
         {pad(0, PadDown, kPad1, kSouth, SDLK_SPACE), frame(16, {SDLK_SPACE}, {SDLK_SPACE}),
          key(20, KeyDown, SDLK_SPACE), frame(32, {SDLK_SPACE}, {SDLK_SPACE}), frame(48, {})}},
        {"Start is one press: taken as Return, it does not pause the game it starts",
         {pad(0, PadDown, kPad1, kStart, SDLK_RETURN), pad(0, PadDown, kPad1, kStart, SDLK_PAUSE),
          frame(16, {SDLK_RETURN, SDLK_PAUSE}, {SDLK_RETURN}), frame(32, {}),
          pad(40, PadUp, kPad1, kStart, SDLK_RETURN), pad(40, PadUp, kPad1, kStart, SDLK_PAUSE),
          pad(50, PadDown, kPad1, kStart, SDLK_RETURN), pad(50, PadDown, kPad1, kStart, SDLK_PAUSE),
          frame(64, {SDLK_RETURN, SDLK_PAUSE}, {SDLK_PAUSE}), frame(80, {})}},
        {"a pad that disappears lets go of all it held; the other pad holds on",
         {pad(0, PadDown, kPad1, kDpadRight, SDLK_RIGHT),
          pad(0, PadDown, kPad1, kSouth, SDLK_SPACE),
          pad(0, PadDown, kPad2, kDpadRight, SDLK_RIGHT), frame(16, {SDLK_SPACE, SDLK_RIGHT}),
          pad(20, PadGone, kPad1, 0), frame(32, {SDLK_RIGHT}),
          pad(40, PadUp, kPad2, kDpadRight, SDLK_RIGHT), frame(48, {})}},
        {"the table written without events, between drains: set is a press, cleared a release",
         {key(0, SdlHolds, SDLK_SPACE), frame(16, {SDLK_SPACE}, {SDLK_SPACE}), frame(32, {}),
          key(40, SdlLets, SDLK_SPACE), frame(48, {}), key(50, SdlHolds, SDLK_SPACE),
          frame(64, {SDLK_SPACE})}},
        {"keys that are not the game's are not judged",
         {key(0, KeyDown, SDLK_ESCAPE), key(1, KeyDown, SDLK_ESCAPE), frame(16, {})}},
    };
    for (const Script& script : scripts) {
        play(script);
    }
}

// A key pressed and let go within one drain is what SDL's own table never shows.
TEST(PressRules, ATapWithinOneFrameIsOnePressForExactlyOneUpdate)
{
    // Steps written as w plus something fall after the time that a mode change near 0 opens.
    const Uint32 w = PressRules::kModeChangeMs;
    // By the time of the Frame a tap has left a 0 in the table, so the rules have to remember it
    // and lay it for one update. It ends there even if no scene takes it: Left tapped from 0 to 3
    // is seen at 16 and gone at 32. Taps in one drain merge, so downs at 0 and 6 still make one
    // press.
    const Script scripts[] = {
        {"Space tapped fires once",
         {key(0, KeyDown, SDLK_SPACE), key(5, KeyUp, SDLK_SPACE),
          frame(16, {SDLK_SPACE}, {SDLK_SPACE}), frame(32, {})}},
        {"P and Return tapped together: each one press",
         {key(0, KeyDown, SDLK_p), key(1, KeyDown, SDLK_RETURN), key(2, KeyUp, SDLK_p),
          key(3, KeyUp, SDLK_RETURN), frame(16, {SDLK_RETURN, SDLK_p}, {SDLK_RETURN, SDLK_p}),
          frame(32, {})}},
        {"a tapped arrow that no scene consumes is read in one update only",
         {key(0, KeyDown, SDLK_LEFT), key(3, KeyUp, SDLK_LEFT), frame(16, {SDLK_LEFT}),
          frame(32, {})}},
        {"two taps in one drain are one press",
         {key(0, KeyDown, SDLK_SPACE), key(3, KeyUp, SDLK_SPACE), key(6, KeyDown, SDLK_SPACE),
          key(9, KeyUp, SDLK_SPACE), frame(16, {SDLK_SPACE}, {SDLK_SPACE}), frame(32, {})}},
        {"a tap in each drain is a press in each update",
         {key(0, KeyDown, SDLK_SPACE), key(3, KeyUp, SDLK_SPACE),
          frame(16, {SDLK_SPACE}, {SDLK_SPACE}), key(20, KeyDown, SDLK_SPACE),
          key(23, KeyUp, SDLK_SPACE), frame(32, {SDLK_SPACE}, {SDLK_SPACE}), frame(48, {})}},
        {"a tap after a held press that was used up is a fresh press",
         {key(0, KeyDown, SDLK_SPACE), frame(16, {SDLK_SPACE}, {SDLK_SPACE}),
          key(20, KeyUp, SDLK_SPACE), key(22, KeyDown, SDLK_SPACE), key(24, KeyUp, SDLK_SPACE),
          frame(32, {SDLK_SPACE}, {SDLK_SPACE}), frame(48, {})}},
        {"a held key let go after its update gives no second press",
         {key(0, KeyDown, SDLK_RIGHT), frame(16, {SDLK_RIGHT}), key(20, KeyUp, SDLK_RIGHT),
          frame(32, {})}},
        {"the keyboard taps a key that a pad holds used up: one more press",
         {pad(0, PadDown, kPad1, kSouth, SDLK_SPACE), frame(16, {SDLK_SPACE}, {SDLK_SPACE}),
          key(20, KeyDown, SDLK_SPACE), key(22, KeyUp, SDLK_SPACE),
          frame(32, {SDLK_SPACE}, {SDLK_SPACE}), frame(48, {})}},
        {"a pad's Start tapped: one press of Return and Pause",
         {pad(0, PadDown, kPad1, kStart, SDLK_RETURN), pad(0, PadDown, kPad1, kStart, SDLK_PAUSE),
          pad(5, PadUp, kPad1, kStart, SDLK_RETURN), pad(5, PadUp, kPad1, kStart, SDLK_PAUSE),
          frame(16, {SDLK_RETURN, SDLK_PAUSE}, {SDLK_RETURN}), frame(32, {})}},
        {"a tap followed by a lost focus in the same drain goes with the focus",
         {key(0, KeyDown, SDLK_SPACE), key(3, KeyUp, SDLK_SPACE), event(5, FocusOut),
          frame(16, {}, {}, true), frame(32, {})}},
        {"a tap as the focus comes back from our mode change was down before it",
         {key(0, KeyDown, SDLK_RETURN), event(1, AltEnter), event(5, FocusOut),
          key(5, KeyUp, SDLK_RETURN), frame(16, {}), event(100, FocusIn),
          key(100, KeyDown, SDLK_SPACE, false), key(102, KeyUp, SDLK_SPACE), frame(116, {}),
          key(w + 100, KeyDown, SDLK_SPACE), key(w + 102, KeyUp, SDLK_SPACE),
          frame(w + 116, {SDLK_SPACE}, {SDLK_SPACE})}},
        {"Alt+Enter tapped within one drain starts nothing with its Return",
         {key(0, KeyDown, SDLK_RETURN), event(1, AltEnter), key(2, KeyUp, SDLK_RETURN),
          frame(16, {}), frame(32, {})}},
    };
    for (const Script& script : scripts) {
        play(script);
    }
}

TEST(PressRules, ALostFocusLetsGoAndReachesTheScenesUnlessOurModeChangeTakesItBack)
{
    // Steps with plain times, such as the focus coming back at 500 after a change at 18, count on
    // falling inside this span. A much shorter constant would change what those scripts test.
    const Uint32 w = PressRules::kModeChangeMs;
    // With the change at 1 and the focus lost at 5, the frames at 16 and w - 1 stay quiet and the
    // one at w + 1 reports the loss. A return of the focus within that time cancels the report;
    // without a mode change it does not, as the loss at 20 and return at 21 show. The change also
    // uses up the Return that is down, and that key stays used up until it is let go and pressed
    // again, even if SDL marks it held without an event.
    const Script scripts[] = {
        {"a lost focus lets go of the keyboard and the pads and reaches the scenes",
         {key(0, KeyDown, SDLK_RIGHT), pad(0, PadDown, kPad1, kSouth, SDLK_SPACE),
          frame(16, {SDLK_SPACE, SDLK_RIGHT}), event(20, FocusOut), frame(32, {}, {}, true),
          frame(48, {})}},
        {"a lost focus and its return in one drain still reach the scenes",
         {event(20, FocusOut), event(21, FocusIn), frame(32, {}, {}, true)}},
        {"Alt+Enter: a loss with its return later is the change's own",
         {key(0, KeyDown, SDLK_RETURN), event(1, AltEnter), frame(16, {}), event(17, FocusOut),
          frame(32, {}), event(300, FocusIn), frame(316, {}), frame(w + 100, {})}},
        {"Alt+Enter: a loss that stays reaches the scenes once the change's time is up",
         {key(0, KeyDown, SDLK_RETURN), event(1, AltEnter), event(5, FocusOut), frame(16, {}),
          frame(w - 1, {}), frame(w + 1, {}, {}, true), frame(w + 17, {})}},
        {"Alt+Enter: a loss long after the change is a loss",
         {key(0, KeyDown, SDLK_RETURN), event(1, AltEnter), frame(16, {}), event(w + 50, FocusOut),
          key(w + 50, KeyUp, SDLK_RETURN), event(w + 60, FocusIn), frame(w + 66, {}, {}, true)}},
        {"Alt+Enter's Return starts nothing; held on, reported again or let go and pressed",
         {key(0, KeyDown, SDLK_RETURN), event(1, AltEnter), frame(16, {}), frame(32, {}),
          // sdl12-compat: SDL lets go as the window goes and reports the key down as it comes
          key(40, KeyUp, SDLK_RETURN), event(41, FocusOut), frame(48, {}), event(200, FocusIn),
          key(200, KeyDown, SDLK_RETURN, false), frame(208, {}), frame(224, {}),
          key(300, KeyUp, SDLK_RETURN), frame(316, {}), key(400, KeyDown, SDLK_RETURN),
          frame(416, {SDLK_RETURN}, {SDLK_RETURN})}},
        {"Alt+Enter on SDL 1.2: the Return that SDL marks held as the focus comes back",
         {key(0, KeyDown, SDLK_RETURN), event(1, AltEnter), event(5, FocusOut),
          key(5, KeyUp, SDLK_RETURN), frame(16, {}), event(100, FocusIn),
          key(100, SdlHolds, SDLK_RETURN), key(100, SdlHolds, SDLK_RIGHT), frame(112, {SDLK_RIGHT}),
          key(150, KeyUp, SDLK_RETURN), frame(160, {SDLK_RIGHT}), key(170, KeyDown, SDLK_RETURN),
          frame(176, {SDLK_RETURN, SDLK_RIGHT}, {SDLK_RETURN})}},
        {"Alt+Enter: a used-up key reported again as the focus comes back stays used up",
         {key(0, KeyDown, SDLK_SPACE), frame(16, {SDLK_SPACE}, {SDLK_SPACE}),
          key(17, KeyDown, SDLK_RETURN), event(18, AltEnter), event(20, FocusOut),
          key(20, KeyUp, SDLK_SPACE), key(20, KeyUp, SDLK_RETURN), frame(32, {}),
          event(500, FocusIn), key(500, KeyDown, SDLK_SPACE, false), frame(516, {}),
          key(520, KeyUp, SDLK_SPACE), key(530, KeyDown, SDLK_SPACE), frame(532, {SDLK_SPACE})}},
        {"Alt+Enter on SDL 1.2 with the focus kept: Return marked held again after its release",
         {key(0, KeyDown, SDLK_RETURN), event(1, AltEnter), key(5, KeyUp, SDLK_RETURN),
          frame(16, {}), key(100, SdlHolds, SDLK_RETURN), frame(112, {}),
          key(200, KeyUp, SDLK_RETURN), frame(216, {}), key(w + 100, KeyDown, SDLK_RETURN),
          frame(w + 116, {SDLK_RETURN})}},
        {"a key press brings the keyboard back where no return of the focus is reported",
         {event(0, FocusOut), frame(16, {}, {}, true), key(100, KeyDown, SDLK_p),
          frame(116, {SDLK_p}, {SDLK_p})}},
        {"a key pressed as the focus comes back, with no mode change, is a press",
         {event(0, FocusOut), frame(16, {}, {}, true), event(500, FocusIn),
          key(500, KeyDown, SDLK_RETURN), frame(516, {SDLK_RETURN})}},
    };
    for (const Script& script : scripts) {
        play(script);
    }
}

#ifndef __EMSCRIPTEN__
// Not built for Emscripten, so a change to how pads follow the focus has to be tested in a desktop
// build.
TEST(PressRules, PadsCountOnlyWhileTheWindowHasTheFocus)
{
    // A pad press made without the focus is dropped, not kept for later: the button down at 5 is
    // still unseen at 32, after the focus came back at 20, and counts only from its new press at
    // 50. The last script starts without the focus, and its first frame expects no notice, because
    // never having had the focus is not losing it.
    const Script scripts[] = {
        {"Start pressed in another window ends no pause",
         {event(0, FocusOut), frame(16, {}, {}, true), pad(20, PadDown, kPad1, kStart, SDLK_PAUSE),
          frame(32, {}), pad(40, PadUp, kPad1, kStart, SDLK_PAUSE), frame(48, {})}},
        {"a button held across the return of the focus counts once pressed again",
         {event(0, FocusOut), pad(5, PadDown, kPad1, kSouth, SDLK_SPACE), frame(16, {}, {}, true),
          event(20, FocusIn), frame(32, {}), pad(40, PadUp, kPad1, kSouth, SDLK_SPACE),
          pad(50, PadDown, kPad1, kSouth, SDLK_SPACE), frame(64, {SDLK_SPACE})}},
        {"a window that opens without the focus lets a pad play only once it has it",
         {pad(5, PadDown, kPad1, kStart, SDLK_RETURN), frame(16, {}),
          pad(20, PadUp, kPad1, kStart, SDLK_RETURN), event(30, FocusIn), frame(32, {}),
          pad(40, PadDown, kPad1, kStart, SDLK_RETURN), frame(48, {SDLK_RETURN})},
         false},
    };
    for (const Script& script : scripts) {
        play(script);
    }
}
#endif

} // namespace
