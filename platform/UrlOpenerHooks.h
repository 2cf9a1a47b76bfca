// Opening a web address for the game's openUrl builtin. The handheld has no
// way to open one and installs nothing; the desktop player installs the
// system's URL opener (DesktopUrlOpener.h); tests install observing entries
// through ScopedUrlOpenerHooks, so that no test starts a real opener.
#ifndef TVK_PLATFORM_URLOPENERHOOKS_H
#define TVK_PLATFORM_URLOPENERHOOKS_H

struct UrlOpenerHooks {
  // Hands the address to the system's opener and returns at once, without
  // waiting for the opener to finish. Called on the main thread, from the
  // openUrl builtin (through OpenUrl), with a non-null address that is game
  // data: it must reach the opener as one argument, never through a shell.
  // Returns false when no opener could be started (none installed on the
  // machine, or the start failed). Null (the default and the handheld)
  // means addresses are not opened, and nothing is reported.
  bool (*OpenAddress)(const char* address);
};

const UrlOpenerHooks& CurrentUrlOpenerHooks();
void SetUrlOpenerHooks(const UrlOpenerHooks& hooks);

// Installs a table for the life of the object and puts the previous one
// back on destruction.
class ScopedUrlOpenerHooks {
 public:
  explicit ScopedUrlOpenerHooks(const UrlOpenerHooks& hooks);
  ~ScopedUrlOpenerHooks();
  ScopedUrlOpenerHooks(const ScopedUrlOpenerHooks&) = delete;
  ScopedUrlOpenerHooks& operator=(const ScopedUrlOpenerHooks&) = delete;

 private:
  UrlOpenerHooks saved_;
};

#endif
