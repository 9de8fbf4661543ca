// A GLFunctions table of recording fakes, so OpenGL use can be checked without a context.
#pragma once

#include <string>
#include <vector>

#include "gfx/GLFunctions.h"

// One call into the fake table: the function's name and its arguments as numbers.
struct GLCall {
    std::string name;
    std::vector<double> args;
    // glTexImage2D only: the width x height x 4 bytes it was handed.
    std::vector<unsigned char> pixels;
};

// Every call since the last resetFakeGL, in call order.
extern std::vector<GLCall> glCalls;

// Clears the log; glGenTextures hands out 1, 2, 3, ... again.
void resetFakeGL();
// A table with every entry filled by a fake.
GLFunctions fakeGLFunctions();

std::vector<GLCall> callsNamed(const std::string& name);
// The names of the logged calls, in order, as one string: "glClear glBindTexture ...".
std::string callNames();
