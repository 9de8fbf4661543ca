// Recording fakes for every entry of the OpenGL function table.
#include "FakeGL.h"

// Stands in for OpenGL by appending a GLCall to one global log for each call made through the
// table that fakeGLFunctions returns. Tests hand that table to the code they check, then read the
// log directly or through callsNamed and callNames. The log and the texture counter are shared by
// all such tables and outlast a single test, so a test that compares them calls resetFakeGL first.
std::vector<GLCall> glCalls;

namespace {

GLuint nextTexture = 1;

// Arguments are widened to double so that one vector type holds enums, integers and floats; a
// double represents 32-bit integers and floats exactly, so tests may compare with ==.
void record(const char* name, std::vector<double> args)
{
    glCalls.push_back(GLCall{name, std::move(args), {}});
}

void APIENTRY fakeDeleteTextures(GLsizei n, const GLuint* textures)
{
    // Only the first name is logged next to the count, and it is read whatever n is, so n must be
    // at least 1.
    record("glDeleteTextures", {double(n), double(textures[0])});
}
void APIENTRY fakeGenTextures(GLsizei n, GLuint* textures)
{
    for (GLsizei i = 0; i < n; ++i) {
        textures[i] = nextTexture++;
    }
    // Logged after the loop so that the entry shows a generated name: the first call after a reset
    // with n = 2 hands out 1 and 2 and logs {2, 1}.
    record("glGenTextures", {double(n), double(textures[0])});
}
void APIENTRY fakeBindTexture(GLenum target, GLuint texture)
{
    record("glBindTexture", {double(target), double(texture)});
}
void APIENTRY fakeTexParameterf(GLenum target, GLenum pname, GLfloat param)
{
    record("glTexParameterf", {double(target), double(pname), double(param)});
}
void APIENTRY fakeTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                             GLsizei height, GLint border, GLenum format, GLenum type,
                             const GLvoid* pixels)
{
    record("glTexImage2D", {double(target), double(level), double(internalFormat), double(width),
                            double(height), double(border), double(format), double(type)});
    const auto* bytes = static_cast<const unsigned char*>(pixels);
    // Goes into the entry that record has just appended, so record must run first. The bytes are
    // copied because the caller may free its buffer after the call. The size assumes 4 bytes per
    // pixel whatever format says: 2 x 2 pixels copy 16 bytes.
    glCalls.back().pixels.assign(bytes, bytes + size_t(width) * size_t(height) * 4);
}
void APIENTRY fakeClear(GLbitfield mask)
{
    record("glClear", {double(mask)});
}
void APIENTRY fakeMatrixMode(GLenum mode)
{
    record("glMatrixMode", {double(mode)});
}
void APIENTRY fakeViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    record("glViewport", {double(x), double(y), double(width), double(height)});
}
void APIENTRY fakeLoadIdentity()
{
    record("glLoadIdentity", {});
}
void APIENTRY fakeOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top,
                        GLdouble zNear, GLdouble zFar)
{
    record("glOrtho", {left, right, bottom, top, zNear, zFar});
}
void APIENTRY fakeBegin(GLenum mode)
{
    record("glBegin", {double(mode)});
}
void APIENTRY fakeBlendFunc(GLenum sfactor, GLenum dfactor)
{
    record("glBlendFunc", {double(sfactor), double(dfactor)});
}
void APIENTRY fakeEnable(GLenum cap)
{
    record("glEnable", {double(cap)});
}
void APIENTRY fakeEnd()
{
    record("glEnd", {});
}
void APIENTRY fakeTexCoord2f(GLfloat s, GLfloat t)
{
    record("glTexCoord2f", {s, t});
}
void APIENTRY fakeVertex2f(GLfloat x, GLfloat y)
{
    record("glVertex2f", {x, y});
}
void APIENTRY fakeLineWidth(GLfloat width)
{
    record("glLineWidth", {width});
}

} // namespace

void resetFakeGL()
{
    glCalls.clear();
    nextTexture = 1;
}

GLFunctions fakeGLFunctions()
{
    // Filled by position, so the order must follow the fields of GLFunctions. Swapping two fakes
    // with the same signature, such as fakeBegin and fakeEnable, would still compile.
    return GLFunctions{fakeDeleteTextures, fakeGenTextures, fakeBindTexture, fakeTexParameterf,
                       fakeTexImage2D,     fakeClear,       fakeMatrixMode,  fakeViewport,
                       fakeLoadIdentity,   fakeOrtho,       fakeBegin,       fakeBlendFunc,
                       fakeEnable,         fakeEnd,         fakeTexCoord2f,  fakeVertex2f,
                       fakeLineWidth};
}

std::vector<GLCall> callsNamed(const std::string& name)
{
    std::vector<GLCall> found;
    for (const GLCall& call : glCalls) {
        if (call.name == name) {
            found.push_back(call);
        }
    }
    return found;
}

std::string callNames()
{
    std::string names;
    for (const GLCall& call : glCalls) {
        names += (names.empty() ? "" : " ") + call.name;
    }
    return names;
}
