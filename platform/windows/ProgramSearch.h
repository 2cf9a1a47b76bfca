#ifndef TVK_PLATFORM_WINDOWS_PROGRAMSEARCH_H
#define TVK_PLATFORM_WINDOWS_PROGRAMSEARCH_H

#include <string>

// The helper programs the desktop layer starts (the URL opener, the message
// window) are found the way a shell finds a command, but without a shell:
// a name holding '/' is taken as given when it is executable; otherwise the
// first executable of that name in the PATH directories ("/usr/bin:/bin"
// when PATH is unset). Empty entries of PATH are passed over, so that the
// current folder (a game's, say) is never searched. Empty when none is found.
std::string FindProgramOnPath(const std::string& name);

#endif
