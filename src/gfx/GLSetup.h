// Filling the OpenGL function table and setting the 2-D state after a new video mode.
#pragma once

#include "gfx/GLFunctions.h"

// Finds an OpenGL entry point by name; SDL_GL_GetProcAddress in the game.
using GLProcLookup = void* (*)(const char* name);

// Looks the entries up by name in table order. A missing entry point is reported on standard
// output and ends the process with status 1, so no null entry is ever called.
void lookUpGLFunctions(GLFunctions& gl, GLProcLookup lookUp);

// Projection onto the logical screen (y down) in a centred whole-scale viewport, texturing,
// alpha blending and the border's line width.
void setUpLogicalScreen(GLFunctions& gl, int windowWidth, int windowHeight, int logicalWidth,
                        int logicalHeight);
