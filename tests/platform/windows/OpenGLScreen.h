// A real OpenGL screen for the desktop drawing tests: an SDL window opened
// with SDL_OPENGL on the display in DISPLAY (a virtual X server under
// scripts/with-xvfb.sh), single-buffered so that what was drawn can be read
// back after the stage's buffer swap. Where no OpenGL context can be made
// the tests skip, saying why.
#ifndef TVK_TESTS_PLATFORM_WINDOWS_OPENGLSCREEN_H
#define TVK_TESTS_PLATFORM_WINDOWS_OPENGLSCREEN_H

#include <SDL/SDL.h>
#include <SDL/SDL_opengl.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

class OpenGLScreen {
 public:
  ~OpenGLScreen() { Close(); }

  // Opens a width x height OpenGL screen; false with the reason in Why().
  bool Open(int width, int height) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
      why_ = "no DISPLAY: run under scripts/with-xvfb.sh to draw through OpenGL";
      return false;
    }
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    savedDriver_ = previous ? previous : "";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // A virtual server that just announced itself may not take connections
    // for a moment yet.
    int tries = 0;
    while (SDL_Init(SDL_INIT_VIDEO) != 0) {
      if (++tries == 30) {
        why_ = std::string("no X display: ") + SDL_GetError();
        RestoreDriver();
        return false;
      }
      SDL_Delay(100);
    }
    initialised_ = true;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 0);
    screen_ = SDL_SetVideoMode(width, height, 0, SDL_OPENGL);
    if (!screen_ || !(screen_->flags & SDL_OPENGL)) {
      why_ = std::string("no OpenGL context: ") + SDL_GetError();
      Close();
      return false;
    }
    readPixels_ = reinterpret_cast<ReadPixelsFn>(SDL_GL_GetProcAddress("glReadPixels"));
    finish_ = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish"));
    if (!readPixels_ || !finish_) {
      why_ = "no glReadPixels";
      Close();
      return false;
    }
    return true;
  }

  void Close() {
    if (initialised_) SDL_Quit();
    initialised_ = false;
    screen_ = nullptr;
    RestoreDriver();
  }

  SDL_Surface* Surface() const { return screen_; }
  const std::string& Why() const { return why_; }

  // The screen's pixels as 0x00RRGGBB, rows from the top.
  std::vector<uint32_t> Read() const {
    const int w = screen_->w, h = screen_->h;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    finish_();
    readPixels_(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> out(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &rgba[(size_t(h - 1 - y) * w + x) * 4];
        out[size_t(y) * w + x] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
      }
    return out;
  }

 private:
  typedef void(APIENTRY* ReadPixelsFn)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);
  typedef void(APIENTRY* FinishFn)();

  void RestoreDriver() {
    if (savedDriver_.empty())
      unsetenv("SDL_VIDEODRIVER");
    else
      setenv("SDL_VIDEODRIVER", savedDriver_.c_str(), 1);
    savedDriver_ = "dummy";
  }

  SDL_Surface* screen_ = nullptr;
  bool initialised_ = false;
  std::string why_;
  std::string savedDriver_ = "dummy";
  ReadPixelsFn readPixels_ = nullptr;
  FinishFn finish_ = nullptr;
};

#endif
