// The OpenGL entry points the desktop drawing path calls. The player links
// no OpenGL library: every entry is looked up through SDL (SDL_GL_GetProcAddress)
// once an OpenGL screen exists, so the table is loaded again whenever the
// view is set up for a new screen.
#ifndef TVK_PLATFORM_WINDOWS_GLFUNCTIONS_H
#define TVK_PLATFORM_WINDOWS_GLFUNCTIONS_H

#include <SDL/SDL_opengl.h>

// X(return type, name, parameter list)
#define TVK_GL_FUNCTIONS(X)                                                   \
  X(void, glBegin, (GLenum))                                                  \
  X(void, glBindTexture, (GLenum, GLuint))                                    \
  X(void, glBlendFunc, (GLenum, GLenum))                                      \
  X(void, glClear, (GLbitfield))                                              \
  X(void, glClearColor, (GLclampf, GLclampf, GLclampf, GLclampf))             \
  X(void, glClearDepth, (GLclampd))                                           \
  X(void, glClipPlane, (GLenum, const GLdouble*))                             \
  X(void, glColor4f, (GLfloat, GLfloat, GLfloat, GLfloat))                    \
  X(void, glDeleteTextures, (GLsizei, const GLuint*))                         \
  X(void, glDisable, (GLenum))                                                \
  X(void, glEnable, (GLenum))                                                 \
  X(void, glEnd, ())                                                          \
  X(void, glGenTextures, (GLsizei, GLuint*))                                  \
  X(GLenum, glGetError, ())                                                   \
  X(void, glGetIntegerv, (GLenum, GLint*))                                    \
  X(void, glHint, (GLenum, GLenum))                                           \
  X(void, glLoadIdentity, ())                                                 \
  X(void, glMatrixMode, (GLenum))                                             \
  X(void, glOrtho, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,         \
                    GLdouble))                                                \
  X(void, glShadeModel, (GLenum))                                             \
  X(void, glTexCoord2f, (GLfloat, GLfloat))                                   \
  X(void, glTexEnvfv, (GLenum, GLenum, const GLfloat*))                       \
  X(void, glTexEnvi, (GLenum, GLenum, GLint))                                 \
  X(void, glTexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint,       \
                         GLenum, GLenum, const GLvoid*))                      \
  X(void, glTexParameteri, (GLenum, GLenum, GLint))                           \
  X(void, glTranslatef, (GLfloat, GLfloat, GLfloat))                          \
  X(void, glVertex2i, (GLint, GLint))                                         \
  X(void, glVertex3f, (GLfloat, GLfloat, GLfloat))                            \
  X(void, glVertex3i, (GLint, GLint, GLint))                                  \
  X(void, glViewport, (GLint, GLint, GLsizei, GLsizei))

struct GLFunctions {
#define TVK_GL_POINTER(ret, name, params) ret(APIENTRY* name) params;
  TVK_GL_FUNCTIONS(TVK_GL_POINTER)
#undef TVK_GL_POINTER
};

// The loaded table. Its entries are null until LoadGLFunctions succeeded.
const GLFunctions& GL();

// Looks every entry up through SDL for the current OpenGL screen. False
// (logged, naming the first missing entry) when one is missing; the table
// is then left empty, and IsGLLoaded is false.
bool LoadGLFunctions();

// Whether the table holds every entry.
bool IsGLLoaded();

#endif
