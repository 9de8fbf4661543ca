// Projectiles: the random lifetime from one rand() call, the straight-line move and the life count.
#include "game/Projectile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const unsigned kSeed = 20240611u;

// How many rand() values to skip after srand(kSeed) before one with the given remainder.
int skipsBeforeRemainder(int modulus, int remainder)
{
    std::srand(kSeed);
    for (int skips = 0;; ++skips) {
        if (std::rand() % modulus == remainder) {
            return skips;
        }
    }
}

TEST(ProjectileTest, IsAnUntexturedOneBySixSprite)
{
    std::srand(kSeed);
    const Projectile shot(160.0f, 234.0f, 0.0f, -4.0f, 600);

    EXPECT_FLOAT_EQ(shot.x, 160.0f);
    EXPECT_FLOAT_EQ(shot.y, 234.0f);
    EXPECT_FLOAT_EQ(shot.width, 1.0f);
    EXPECT_FLOAT_EQ(shot.height, 6.0f);
    EXPECT_EQ(shot.texture, 0);
    EXPECT_EQ(shot.textureName, nullptr);
    EXPECT_EQ(shot.columns, 1);
    EXPECT_EQ(shot.rows, 1);
    EXPECT_FLOAT_EQ(shot.texLeft, 0.0f);
    EXPECT_FLOAT_EQ(shot.texTop, 0.0f);
    EXPECT_FLOAT_EQ(shot.texRight, 1.0f);
    EXPECT_FLOAT_EQ(shot.texBottom, 1.0f);
    EXPECT_FLOAT_EQ(shot.vx, 0.0f);
    EXPECT_FLOAT_EQ(shot.vy, -4.0f);
}

// The life is lifeBase plus the remainder of one rand() value, so the remainders 0 and
// lifeBase - 1 give the two ends of the range.
TEST(ProjectileTest, LifeTakesExactlyOneRandValue)
{
    const struct {
        int lifeBase;
        int remainder;
        int32_t life;
    } cases[] = {
        {1000, 0, 1000}, {1000, 999, 1999}, {1000, 500, 1500},
        {600, 0, 600},   {600, 599, 1199},  {1500, 1499, 2999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "lifeBase " << c.lifeBase << ", remainder " << c.remainder);
        const int skips = skipsBeforeRemainder(c.lifeBase, c.remainder);
        std::srand(kSeed);
        for (int i = 0; i < skips; ++i) {
            std::rand();
        }
        const Projectile bomb(0.0f, 0.0f, 0.0f, 2.0f, c.lifeBase);
        const int nextAfterBomb = std::rand();

        std::srand(kSeed);
        for (int i = 0; i <= skips; ++i) {
            std::rand();
        }
        EXPECT_EQ(bomb.life, c.life);
        EXPECT_EQ(nextAfterBomb, std::rand()) << "the constructor must draw exactly one value";
    }
}

TEST(ProjectileTest, MoveAdvancesByTenthsOfAUnitPerMillisecond)
{
    const struct {
        float vx;
        float vy;
        Uint32 elapsedMs;
        float dx;
        float dy;
    } cases[] = {
        {0.0f, 4.0f, 16, 0.0f, 6.4f},   // a rain bomb
        {0.0f, -4.0f, 16, 0.0f, -6.4f}, // the player's shot
        {0.0f, 2.0f, 16, 0.0f, 3.2f},   // a march bomb
        {-3.0f, 1.0f, 50, -15.0f, 5.0f}, {0.0f, 4.0f, 0, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "v (" << c.vx << ", " << c.vy << "), " << c.elapsedMs << " ms");
        std::srand(kSeed);
        Projectile projectile(100.0f, 50.0f, c.vx, c.vy, 1000);
        const int32_t lifeBefore = projectile.life;

        projectile.move(c.elapsedMs);

        EXPECT_FLOAT_EQ(projectile.x, 100.0f + c.dx);
        EXPECT_FLOAT_EQ(projectile.y, 50.0f + c.dy);
        EXPECT_EQ(projectile.life, lifeBefore - int32_t(c.elapsedMs));
    }
}

// The owner removes a projectile only once life is below 0, so the sign after a move matters.
TEST(ProjectileTest, LifeRunsBelowZeroWithoutClamping)
{
    const struct {
        int32_t lifeLeft;
        Uint32 elapsedMs;
        int32_t lifeAfter;
    } cases[] = {
        {5, 16, -11},
        {16, 16, 0},
        {-11, 16, -27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lifeLeft << " ms left");
        Projectile projectile(0.0f, 0.0f, 0.0f, 4.0f, 1000);
        projectile.life = c.lifeLeft;

        projectile.move(c.elapsedMs);

        EXPECT_EQ(projectile.life, c.lifeAfter);
    }
}

} // namespace
