// Opening a web address for the game's openUrl builtin. The handheld has no
// way to open one and installs nothing; the desktop player installs the
// system's URL opener (DesktopUrlOpener.h); tests install observing entries
// through ScopedUrlOpenerHooks, so that no test starts a real opener.
#ifndef TVK_PLATFORM_URLOPENERHOOKS_H
#define TVK_PLATFORM_URLOPENERHOOKS_H

#include "platform/HookTable.h"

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

// Empty until a table is installed; a table given to Set is used as it is.
template <>
struct HookTableDefaults<UrlOpenerHooks> : EmptyUntilInstalled<UrlOpenerHooks> {};

inline const UrlOpenerHooks& CurrentUrlOpenerHooks() { return HookTable<UrlOpenerHooks>::Current(); }
inline UrlOpenerHooks SetUrlOpenerHooks(const UrlOpenerHooks& hooks) { return HookTable<UrlOpenerHooks>::Set(hooks); }

// Installs a table for the life of the object and puts the previous one
// back on destruction.
using ScopedUrlOpenerHooks = HookTable<UrlOpenerHooks>::Scoped;

#endif
