// The one rule by which every collision of the game is decided.
#pragma once

class Sprite;

// a is the moving object asked about, whose box is a square of half side a.width / 2 (its
// height is not used); b's box uses its width and height. Touching edges overlap.
bool overlaps(const Sprite& a, const Sprite& b);
