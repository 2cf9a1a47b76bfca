// Names of key codes as the event descriptions show them.
#ifndef TVK_ACTORS_ACTIONKEYNAMES_H
#define TVK_ACTORS_ACTIONKEYNAMES_H

// The key's name; "unknown key" for a code outside the key table.
const char* ActionKeyName(int keyCode);

#endif
