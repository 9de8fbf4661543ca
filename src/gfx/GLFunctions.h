// The table of OpenGL 1.1 entry points, looked up by name after every video-mode change.
#pragma once

#include <SDL_opengl.h>

// Every call the program makes into OpenGL goes through this table, so tests can fill it
// with recording fakes. Each entry is null until looked up.
struct GLFunctions {
    void(APIENTRY* glDeleteTextures)(GLsizei n, const GLuint* textures);
    void(APIENTRY* glGenTextures)(GLsizei n, GLuint* textures);
    void(APIENTRY* glBindTexture)(GLenum target, GLuint texture);
    void(APIENTRY* glTexParameterf)(GLenum target, GLenum pname, GLfloat param);
    void(APIENTRY* glTexImage2D)(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                 GLsizei height, GLint border, GLenum format, GLenum type,
                                 const GLvoid* pixels);
    void(APIENTRY* glClear)(GLbitfield mask);
    void(APIENTRY* glMatrixMode)(GLenum mode);
    void(APIENTRY* glViewport)(GLint x, GLint y, GLsizei width, GLsizei height);
    void(APIENTRY* glLoadIdentity)();
    void(APIENTRY* glOrtho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top,
                            GLdouble zNear, GLdouble zFar);
    void(APIENTRY* glBegin)(GLenum mode);
    void(APIENTRY* glBlendFunc)(GLenum sfactor, GLenum dfactor);
    void(APIENTRY* glEnable)(GLenum cap);
    void(APIENTRY* glEnd)();
    void(APIENTRY* glTexCoord2f)(GLfloat s, GLfloat t);
    void(APIENTRY* glVertex2f)(GLfloat x, GLfloat y);
    void(APIENTRY* glLineWidth)(GLfloat width);
};
