// What each device holds, and which holds count as presses: the one place that decides it.
#pragma once

#include "app/GameKeys.h"

#include <SDL.h>

#include <vector>

// Devices hold the game's keys through their controls: the keyboard through its keys (the page's
// touch controls come as keys too), a pad through its buttons, hat and stick. A key is held
// while any control holds it. A control that holds again what it holds is a repeat and changes
// nothing; only a fresh press renews a press that a scene consumed. A fresh press let go before
// the scenes' update still reaches that one update, as if held until it: a tap shorter than a
// frame counts, and several within one frame count as one.
//
// SDL's table stays SDL's own while events come in: SDL 1.2 drops a key event that does not
// change its entry, so an entry written by anyone else would swallow the keyboard's next event.
// The rules' view is written into the table only for the length of the scenes' update.
//
// Time is SDL_GetTicks milliseconds, passed in by the caller.
class PressRules {
public:
    static const int kKeyboard = 0;
    // Our own mode change re-creates the window. For this long after it, SDL's report of a lost
    // focus, the focus coming back and keys it reports again belong to the change.
    static const Uint32 kModeChangeMs = 1000;

    // `focused`: whether the window has the keyboard focus as the rules start.
    explicit PressRules(bool focused = true);

    // A control of a device goes down: true for a fresh press; false for a repeat, for a key
    // that SDL reports held as the window gets the focus back from our mode change, and for a
    // pad while the window has no focus. Keys that are not the game's are not the rules' to judge:
    // true.
    bool press(int device, int control, SDLKey key);
    void release(int device, int control, SDLKey key);
    // A pad that is gone lets go of everything it held.
    void releaseDevice(int device);

    // The keyboard's events, by the key code SDL reports.
    bool keyDown(SDLKey sym);
    void keyUp(SDLKey sym);
    // At the end of the drain the keyboard holds what SDL's table says, also where SDL wrote
    // it without an event, as SDL 1.2 does for the keys held as the window gets the focus back.
    // Within our mode change's time such a key is held, not pressed.
    void takeUpKeyboard(const Uint8* table, Uint32 now);

    // Alt+Enter has switched the mode: its Return belongs to the switch.
    void modeChanged(Uint32 now);
    // Within our mode change's time.
    bool changing(Uint32 now) const;
    // Every device lets go; pads count again once the focus is back. The keys that SDL reports
    // down in the drain that brings the focus back after our mode change were down before it:
    // held, not pressed.
    void focusLost();
    void focusGained(Uint32 now);
    // At the end of the drain: true once a loss is to be passed on to the scenes, that is
    // unless our mode change takes it back within its time.
    bool focusLossDue(Uint32 now);

    // Around the scenes' update: the held or tapped keys whose press no scene has consumed are
    // set, every other game key is 0. Afterwards a tap is over, a key a scene set to 0 stays
    // consumed until a fresh press, with every key held by the same control (a pad's Start is
    // Return and Pause: one press), and every entry goes back to what SDL left in it.
    void lay(Uint8* keys);
    void lift(Uint8* keys);

    bool held(SDLKey key) const;
    // Held or tapped, and not yet consumed: what the next update reads.
    bool pending(SDLKey key) const;

private:
    struct Hold {
        int device;
        int control;
        int key; // index into kGameKeys
    };
    struct KeyState {
        bool consumed;
        // Pressed afresh since the last update: laid in the next one even if let go by then.
        bool fresh;
        bool laid;
        Uint8 sdlValue;
    };

    static int indexOf(SDLKey key);
    bool holds(int device, int control, int key) const;
    bool anyHolds(int key) const;
    // What the next update reads of the key.
    bool due(int key) const;

    // A handful at a time, so a list to search.
    std::vector<Hold> heldControls;
    KeyState states[kGameKeyCount];
    bool focused;
    // From a return of the focus within our mode change's time to the end of its drain.
    bool regained;
    bool lossPending;
    bool changed;
    Uint32 changeTicks;
};
