// Explosion pieces: random launch, gravity, the bounce on the bottom edge and the fading out.
#include "game/Shatter.h"

#include "gfx/RenderQueue.h"

#include <cmath>
#include <cstdlib>

namespace {

const float kPieceSize = 2.0f;
const char* const kPieceTexture = "sprites.png";
const int kAtlasCells = 16;
// Until the owner picks another cell.
const int kPieceColumn = 3;
const int kPieceRow = 2;

const float kDegreesToRadians = float(M_PI / 180.0);
// Angles come in thousandths of the spread, speeds from 0.4 to just under 1.0 of the maximum.
const int kRandomSteps = 1000;
const float kSpreadStep = 0.001f;
const float kMinSpeedFactor = 0.4f;
const float kSpeedStep = 0.0006f;
const double kLifeFactor = 0.8;

const float kFloorY = 240.0f;
const float kBounceFactor = -0.35f;
// Velocities are in pixels per 50 ms: gravity adds 0.01 x E per frame of E ms,
// and a frame moves a piece by 0.02 x E times its velocity.
const float kGravityPerMsA = 0.05f;
const float kGravityPerMsB = 0.2f;
const float kMoveScale = 0.02f;

} // namespace

ShatterPiece::ShatterPiece(float x, float y)
    : Sprite(x, y, kPieceSize, kPieceSize, kPieceTexture, kAtlasCells, kAtlasCells), vx(0.0f),
      vy(0.0f), timer(0.0f)
{
    setFrame(kPieceColumn, kPieceRow);
}

Shatter::Shatter(float x, float y, float speed, float direction, float spread, int lifeMs,
                 int count)
    : finished(false), pieces(new ShatterPiece*[count > 0 ? count : 0]),
      count(count > 0 ? count : 0)
{
    for (int i = 0; i < this->count; ++i) {
        // The order of the three draws is part of the effect: angle, lifetime, speed.
        const int r1 = std::rand();
        const int r2 = std::rand();
        const int r3 = std::rand();
        const float degrees =
            (direction - spread / 2.0f) + float(r1 % kRandomSteps) * spread * kSpreadStep;
        const float angle = degrees * kDegreesToRadians;
        const float pieceSpeed =
            speed * kMinSpeedFactor + float(r3 % kRandomSteps) * speed * kSpeedStep;

        ShatterPiece* piece = new ShatterPiece(x, y);
        piece->vx = std::sin(angle) * pieceSpeed;
        piece->vy = std::cos(angle) * pieceSpeed;
        piece->timer = float(int(double(r2 % lifeMs - lifeMs / 2) + double(lifeMs) * kLifeFactor));
        pieces[i] = piece;
    }
}

Shatter::~Shatter()
{
    for (int i = 0; i < count; ++i) {
        delete pieces[i];
    }
    delete[] pieces;
}

void Shatter::update(Uint32 elapsedMs)
{
    const float elapsed = float(elapsedMs);
    const float gravity = elapsed * kGravityPerMsA * kGravityPerMsB;
    // Expired pieces keep their negative remainders, so they pull the sum down.
    int timeLeft = 0;
    for (int i = 0; i < count; ++i) {
        ShatterPiece* piece = pieces[i];
        // Tested before the move, so a piece is drawn below the floor for one frame.
        if (piece->y > kFloorY) {
            piece->vy *= kBounceFactor;
            piece->y = kFloorY;
        }
        piece->vy += gravity;
        piece->x += piece->vx * kMoveScale * elapsed;
        piece->y += piece->vy * kMoveScale * elapsed;
        if (piece->timer > 0.0f) {
            piece->timer -= elapsed;
        }
        timeLeft = int(float(timeLeft) + piece->timer);
    }
    if (timeLeft <= 0) {
        finished = true;
    }
}

void Shatter::draw(RenderQueue& queue)
{
    for (int i = 0; i < count; ++i) {
        if (pieces[i]->timer > 0.0f) {
            pieces[i]->submit(queue);
        }
    }
}

void Shatter::setFrame(int column, int row)
{
    for (int i = 0; i < count; ++i) {
        pieces[i]->setFrame(column, row);
    }
}
