// The address the openUrl builtin opens.
#ifndef TVK_SCRIPT_BUILTINURL_H
#define TVK_SCRIPT_BUILTINURL_H

#include <string>

// The address as given when it starts (ignoring case) with "http://",
// "https://" or "ftp://", else "http://" followed by it (a secure address
// must not become "http://https://...").
std::string AddressWithScheme(const char* address);

#endif
