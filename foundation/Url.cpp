// Web addresses through the installed opener (see Url.h).
#include "foundation/Url.h"

#include "platform/UrlOpenerHooks.h"
#include "platform/tvkLog.h"

void OpenUrl(const char* address) {
  const UrlOpenerHooks& hooks = CurrentUrlOpenerHooks();
  if (!address || !hooks.OpenAddress) return;
  if (hooks.OpenAddress(address)) return;
  // Said once: a game may open addresses often, and the reason stays.
  static bool reported = false;
  if (reported) return;
  reported = true;
  tvkLog(TVK_LOG_WARNING, "URL", "no URL opener could be started; \"%s\" and later addresses are not opened",
         address);
}
