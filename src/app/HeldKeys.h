// Keys held by a device other than the keyboard, laid over SDL's key table while the scenes read
// it.
#pragma once

#include <SDL.h>

#include <vector>

// SDL's table stays the keyboard's own while events come in: SDL 1.2 drops a key event that
// does not change its entry, so an entry that another device had set would swallow the
// keyboard's press, and the keyboard's release would clear the other device's hold. The held
// keys are therefore written into the table only around the scenes' update.
class HeldKeys {
public:
    // Each control that stands for a key presses and releases it; the key is held while any
    // control holds it, and a new hold is a new press.
    void press(SDLKey key);
    void release(SDLKey key);
    // Before the scenes' update: sets every held key whose press no scene has consumed.
    void lay(Uint8* keys);
    // After it: a key that a scene set to 0 stays consumed until its next press; every other
    // entry goes back to what the keyboard left in it.
    void lift(Uint8* keys);
    bool held(SDLKey key) const;
    // Held, and not yet consumed: what the next update reads.
    bool pending(SDLKey key) const;
    // Consumes a held key as a scene would.
    void consume(SDLKey key);

private:
    struct Hold {
        SDLKey key;
        int holders;
        bool consumed;
        bool laid;
        Uint8 keyboardValue;
    };
    Hold& find(SDLKey key);
    const Hold* lookUp(SDLKey key) const;

    // One entry per key ever held: a handful, so a list to search.
    std::vector<Hold> holds;
};
