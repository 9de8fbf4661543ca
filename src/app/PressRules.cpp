// Holds per control, repeats, focus and our own mode change, laid over SDL's table per update.
#include "app/PressRules.h"

namespace {

#ifdef __EMSCRIPTEN__
// The browser's SDL files the Pause key under its DOM code, 19, not under its SDLK_PAUSE.
const int kBrowserPauseCode = 19;
// A pad goes on working while the page has no focus: a player with only a pad has nothing
// else to give it back with.
const bool kPadsNeedFocus = false;
#else
// SDL reads the pads whatever the window's focus; a player in another window is not playing.
const bool kPadsNeedFocus = true;
#endif

// Where SDL's table keeps the keyboard's state of a game key.
int tableIndex(SDLKey key)
{
#ifdef __EMSCRIPTEN__
    if (key == SDLK_PAUSE) {
        return kBrowserPauseCode;
    }
#endif
    return int(key);
}

// The game key that a keyboard event's key code stands for.
SDLKey gameKeyFor(SDLKey sym)
{
#ifdef __EMSCRIPTEN__
    if (int(sym) == kBrowserPauseCode) {
        return SDLK_PAUSE;
    }
#endif
    return sym;
}

} // namespace

PressRules::PressRules(bool focused)
    : focused(focused), regained(false), lossPending(false), changed(false), changeTicks(0)
{
    for (KeyState& state : states) {
        state = KeyState{false, false, false, 0};
    }
}

int PressRules::indexOf(SDLKey key)
{
    for (int i = 0; i < kGameKeyCount; ++i) {
        if (kGameKeys[i] == key) {
            return i;
        }
    }
    return -1;
}

bool PressRules::holds(int device, int control, int key) const
{
    for (const Hold& hold : heldControls) {
        if (hold.device == device && hold.control == control && hold.key == key) {
            return true;
        }
    }
    return false;
}

bool PressRules::anyHolds(int key) const
{
    for (const Hold& hold : heldControls) {
        if (hold.key == key) {
            return true;
        }
    }
    return false;
}

bool PressRules::due(int key) const
{
    return (anyHolds(key) || states[key].fresh) && !states[key].consumed;
}

bool PressRules::changing(Uint32 now) const
{
    return changed && now - changeTicks < kModeChangeMs;
}

bool PressRules::press(int device, int control, SDLKey key)
{
    const int index = indexOf(key);
    if (index < 0) {
        return true;
    }
    if (device != kKeyboard && kPadsNeedFocus && !focused) {
        return false;
    }
    if (holds(device, control, index)) {
        return false;
    }
    heldControls.push_back(Hold{device, control, index});
    if (device == kKeyboard && regained) {
        return false;
    }
    states[index].consumed = false;
    states[index].fresh = true;
    return true;
}

void PressRules::release(int device, int control, SDLKey key)
{
    const int index = indexOf(key);
    for (auto it = heldControls.begin(); it != heldControls.end();) {
        if (it->device == device && it->control == control && it->key == index) {
            it = heldControls.erase(it);
        } else {
            ++it;
        }
    }
}

void PressRules::releaseDevice(int device)
{
    for (auto it = heldControls.begin(); it != heldControls.end();) {
        if (it->device == device) {
            it = heldControls.erase(it);
        } else {
            ++it;
        }
    }
}

bool PressRules::keyDown(SDLKey sym)
{
    // A key event means the window has the keyboard, whether or not a return of the focus was
    // reported: the page gives its canvas the focus back without one.
    focused = true;
    const SDLKey key = gameKeyFor(sym);
    return press(kKeyboard, int(key), key);
}

void PressRules::keyUp(SDLKey sym)
{
    const SDLKey key = gameKeyFor(sym);
    release(kKeyboard, int(key), key);
}

void PressRules::takeUpKeyboard(const Uint8* table, Uint32 now)
{
    // SDL 1.2 writes the keys it finds held into the table as our mode change re-creates the
    // window, whenever its keymap comes, with or without a return of the focus.
    regained = regained || changing(now);
    for (int i = 0; i < kGameKeyCount; ++i) {
        const int control = int(kGameKeys[i]);
        const bool down = focused && table[tableIndex(kGameKeys[i])] != 0;
        if (down == holds(kKeyboard, control, i)) {
            continue;
        }
        if (down) {
            press(kKeyboard, control, kGameKeys[i]);
        } else {
            release(kKeyboard, control, kGameKeys[i]);
        }
    }
    regained = false;
}

void PressRules::modeChanged(Uint32 now)
{
    changed = true;
    changeTicks = now;
    states[indexOf(SDLK_RETURN)].consumed = true;
}

void PressRules::focusLost()
{
    // A tap goes with the focus, as a held key's press does.
    for (KeyState& state : states) {
        state.fresh = false;
    }
    heldControls.clear();
    focused = false;
    lossPending = true;
}

void PressRules::focusGained(Uint32 now)
{
    focused = true;
    regained = changing(now);
    if (regained) {
        lossPending = false;
    }
}

bool PressRules::focusLossDue(Uint32 now)
{
    if (!lossPending || changing(now)) {
        return false;
    }
    lossPending = false;
    return true;
}

void PressRules::lay(Uint8* keys)
{
    for (int i = 0; i < kGameKeyCount; ++i) {
        KeyState& state = states[i];
        Uint8& entry = keys[kGameKeys[i]];
        state.sdlValue = entry;
        state.laid = due(i);
        entry = state.laid ? 1 : 0;
    }
}

void PressRules::lift(Uint8* keys)
{
    bool takenNow[kGameKeyCount] = {};
    for (int i = 0; i < kGameKeyCount; ++i) {
        takenNow[i] = states[i].laid && keys[kGameKeys[i]] == 0;
    }
    for (const Hold& taken : heldControls) {
        if (!takenNow[taken.key]) {
            continue;
        }
        for (const Hold& sibling : heldControls) {
            if (sibling.device == taken.device && sibling.control == taken.control) {
                states[sibling.key].consumed = true;
            }
        }
    }
    for (int i = 0; i < kGameKeyCount; ++i) {
        KeyState& state = states[i];
        state.consumed = state.consumed || takenNow[i];
        state.fresh = false;
        state.laid = false;
        keys[kGameKeys[i]] = state.sdlValue;
    }
}

bool PressRules::held(SDLKey key) const
{
    const int index = indexOf(key);
    return index >= 0 && anyHolds(index);
}

bool PressRules::pending(SDLKey key) const
{
    const int index = indexOf(key);
    return index >= 0 && due(index);
}
