// The OpenGL entry points, looked up through SDL.
#include "platform/windows/GLFunctions.h"

#include <SDL/SDL.h>

#include "platform/tvkLog.h"

namespace {

GLFunctions gTable = {};
bool gLoaded = false;

template <typename F>
bool LookUp(F* entry, const char* name) {
  *entry = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
  return *entry != nullptr;
}

}  // namespace

const GLFunctions& GL() { return gTable; }

bool IsGLLoaded() { return gLoaded; }

bool LoadGLFunctions() {
  // Entries are looked up into a local table and copied to gTable only when all were found, so a
  // failure never leaves a half-filled table behind.
  GLFunctions loaded = {};
  const char* missing = nullptr;
// After the first missing name no further lookups are made, and that name is the one logged.
#define TVK_GL_LOOKUP(ret, name, params) \
  if (!missing && !LookUp(&loaded.name, #name)) missing = #name;
  TVK_GL_FUNCTIONS(TVK_GL_LOOKUP)
#undef TVK_GL_LOOKUP
  if (missing) {
    tvkLog(TVK_LOG_ERROR, "GL", "OpenGL function %s is not available", missing);
    gTable = GLFunctions{};
    gLoaded = false;
    return false;
  }
  gTable = loaded;
  gLoaded = true;
  return true;
}
