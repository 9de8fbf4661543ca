// Holds counted per key, and laid over the keyboard's table for the length of one update.
#include "app/HeldKeys.h"

// Each key's entry counts the controls holding it; lay turns that count into table entries for one
// update, and lift undoes them and notes which presses were used up. The reference returned here
// lasts only until another new key grows the vector.
HeldKeys::Hold& HeldKeys::find(SDLKey key)
{
    for (Hold& hold : holds) {
        if (hold.key == key) {
            return hold;
        }
    }
    holds.push_back(Hold{key, 0, false, false, 0});
    return holds.back();
}

void HeldKeys::press(SDLKey key)
{
    Hold& hold = find(key);
    // Only the first holder starts a new press; a second control joining leaves a consumed key
    // consumed.
    if (hold.holders == 0) {
        hold.consumed = false;
    }
    ++hold.holders;
}

void HeldKeys::release(SDLKey key)
{
    Hold& hold = find(key);
    // An unmatched release stops at 0; at -1, the next press would reach only 0 and not count as
    // held.
    if (hold.holders > 0) {
        --hold.holders;
    }
}

void HeldKeys::lay(Uint8* keys)
{
    for (Hold& hold : holds) {
        hold.laid = hold.holders > 0 && !hold.consumed;
        if (hold.laid) {
            hold.keyboardValue = keys[hold.key];
            keys[hold.key] = 1;
        }
    }
}

void HeldKeys::lift(Uint8* keys)
{
    for (Hold& hold : holds) {
        if (!hold.laid) {
            continue;
        }
        hold.laid = false;
        // lay wrote 1 here, so a 0 means the update cleared it.
        if (keys[hold.key] == 0) {
            hold.consumed = true;
        } else {
            keys[hold.key] = hold.keyboardValue;
        }
    }
}

const HeldKeys::Hold* HeldKeys::lookUp(SDLKey key) const
{
    for (const Hold& hold : holds) {
        if (hold.key == key) {
            return &hold;
        }
    }
    return nullptr;
}

bool HeldKeys::held(SDLKey key) const
{
    const Hold* hold = lookUp(key);
    return hold != nullptr && hold->holders > 0;
}

bool HeldKeys::pending(SDLKey key) const
{
    const Hold* hold = lookUp(key);
    return hold != nullptr && hold->holders > 0 && !hold->consumed;
}

// With no holder this changes nothing lasting, as the next press clears the mark.
void HeldKeys::consume(SDLKey key)
{
    find(key).consumed = true;
}
