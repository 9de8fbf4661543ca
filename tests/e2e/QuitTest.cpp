// Escape and the window's close button end the real game cleanly, on the title and in a game.
#include "GameFixture.h"

namespace {

enum class QuitBy { Escape, CloseButton };

struct QuitCase {
    const char* name;
    QuitBy by;
    // Quit during a game, with the play scene and its sounds alive, rather than on the title.
    bool inGame;
};

// Names the case in test listings.
void PrintTo(const QuitCase& c, std::ostream* out)
{
    *out << c.name;
}

const QuitCase kQuitCases[] = {
    {"EscapeOnTitle", QuitBy::Escape, false},
    {"CloseButtonOnTitle", QuitBy::CloseButton, false},
    {"EscapeInGame", QuitBy::Escape, true},
    {"CloseButtonInGame", QuitBy::CloseButton, true},
};

class QuitTest : public GameFixture, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitTest, EndsWithStatusZero)
{
    const QuitCase& c = GetParam();
    ASSERT_TRUE(launchToTitle());
    if (c.inGame) {
        ASSERT_TRUE(startGame());
    }

    if (c.by == QuitBy::Escape) {
        tapKey("Escape");
    } else {
        x().requestClose(window());
    }
    auto result = waitExit(5000);
    ASSERT_TRUE(result.has_value()) << "still running 5 s after the quit request";
    EXPECT_TRUE(result->exited && result->status == 0) << result->describe() << "\n"
                                                       << describeGame();
    EXPECT_EQ(gameStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Quit, QuitTest, ::testing::ValuesIn(kQuitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
