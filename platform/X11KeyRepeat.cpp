/*
 * Asks the X server, on SDL's own connection and under its lock, for XKB detectable auto-repeat,
 * and warns once per process when it is not granted.
 */
#include "platform/X11KeyRepeat.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include "platform/SdlX11Connection.h"
#include "platform/tvkLog.h"

bool X11KeyRepeat::LeaveOutRepeatReleases() {
  SdlX11Connection connection = SdlX11Connection::Find();
  if (!connection.display) return true;
  if (connection.lock) connection.lock();
  Bool supported = False;
  // Success needs both the returned value and supported to be true.
  Bool on = XkbSetDetectableAutoRepeat(connection.display, True, &supported);
  if (connection.unlock) connection.unlock();
  if (on && supported) return true;
  static bool said = false;
  if (!said) {
    said = true;
    tvkLog(TVK_LOG_WARNING, "INPUT",
           "the X display cannot leave out the releases of its key repeat: a held key may reach "
           "the game "
           "as released and pressed again");
  }
  return false;
}
