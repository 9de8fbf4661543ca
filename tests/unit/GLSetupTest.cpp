// Filling the OpenGL table by name, and the 2-D state set after every video mode.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FakeGL.h"
#include "gfx/GLSetup.h"

namespace {

using Args = std::vector<double>;

// The order must be that of the fields in GLFunctions: lookUpFake uses a name's index here as its
// slot in the table, and the lookup test expects the names to be asked for in this order.
const char* const kTableOrder[] = {
    "glDeleteTextures", "glGenTextures", "glBindTexture", "glTexParameterf", "glTexImage2D",
    "glClear",          "glMatrixMode",  "glViewport",    "glLoadIdentity",  "glOrtho",
    "glBegin",          "glBlendFunc",   "glEnable",      "glEnd",           "glTexCoord2f",
    "glVertex2f",       "glLineWidth",
};

// The lookup answers with the fake of the same name, from the fake table in field order.
std::vector<std::string> lookedUp;
// The one name that lookUpFake reports as absent; null when all are to be found.
const char* missingName = nullptr;

void* lookUpFake(const char* name)
{
    lookedUp.push_back(name);
    if (missingName != nullptr && std::strcmp(name, missingName) == 0) {
        return nullptr;
    }
    static GLFunctions fakes = fakeGLFunctions();
    void* addresses[sizeof(GLFunctions) / sizeof(void*)];
    // Copies the table into an array of plain pointers so that it can be indexed. This relies on
    // GLFunctions holding nothing but function pointers, each the size of a void*.
    std::memcpy(addresses, &fakes, sizeof fakes);
    for (size_t i = 0; i < std::size(kTableOrder); ++i) {
        if (std::strcmp(name, kTableOrder[i]) == 0) {
            return addresses[i];
        }
    }
    return nullptr;
}

class GLLookupTest : public ::testing::Test {
protected:
    // lookUpFake is passed as a bare function pointer and keeps its state in file variables, which
    // would otherwise carry over from one test to the next.
    void SetUp() override
    {
        lookedUp.clear();
        missingName = nullptr;
    }
};

TEST_F(GLLookupTest, EveryEntryIsLookedUpByNameInTableOrderAndStoredInItsField)
{
    // Zeroed, so that an entry the lookup leaves out stays null and fails the comparison below.
    GLFunctions gl{};
    lookUpGLFunctions(gl, lookUpFake);

    EXPECT_EQ(lookedUp, std::vector<std::string>(std::begin(kTableOrder), std::end(kTableOrder)));
    const GLFunctions fakes = fakeGLFunctions();
    // Compares the whole table at once, which also catches an address stored in the wrong field.
    EXPECT_EQ(std::memcmp(&gl, &fakes, sizeof gl), 0);
}

TEST_F(GLLookupTest, MissingEntryPointIsReportedOnStandardOutputAndEndsTheProcess)
{
    missingName = "glBlendFunc";
    GLFunctions gl{};
    // Only standard output reaches the checked stream, so a message on stderr would not match.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            const int checked = dup(STDERR_FILENO);
            std::freopen("/dev/null", "w", stderr);
            dup2(checked, STDOUT_FILENO);
            lookUpGLFunctions(gl, lookUpFake);
        },
        ::testing::ExitedWithCode(1), "^OpenGL function glBlendFunc not available\\.\n$");
}

TEST(LogicalScreenTest, ProjectionViewportAndDrawingStateInOrder)
{
    resetFakeGL();
    GLFunctions gl = fakeGLFunctions();

    // The expected viewport is the largest whole multiple of 320 x 240 that fits, centred: 1366 /
    // 320 gives 4 and 768 / 240 gives 3, so the factor is 3 and the size 960 x 720, with margins
    // of (1366 - 960) / 2 = 203 and (768 - 720) / 2 = 24.
    setUpLogicalScreen(gl, 1366, 768, 320, 240);

    EXPECT_EQ(callNames(), "glMatrixMode glViewport glLoadIdentity glOrtho glMatrixMode glEnable "
                           "glEnable glBlendFunc glLineWidth");
    // One row per call, matched by position with the names above. The glOrtho row has bottom 240
    // and top 0, so y grows downwards.
    const Args expected[] = {
        {GL_PROJECTION},
        {203, 24, 960, 720},
        {},
        {0, 320, 240, 0, -1, 1},
        {GL_MODELVIEW},
        {GL_TEXTURE_2D},
        {GL_BLEND},
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {4},
    };
    // Must stop the test on a mismatch, because the loop indexes expected by the log's length.
    ASSERT_EQ(glCalls.size(), std::size(expected));
    for (size_t i = 0; i < glCalls.size(); ++i) {
        EXPECT_EQ(glCalls[i].args, expected[i]) << glCalls[i].name;
    }
}

} // namespace
