// Opening web addresses for the game.
#ifndef TVK_FOUNDATION_URL_H
#define TVK_FOUNDATION_URL_H

// Opening web addresses is a desktop service: the address goes to the
// installed opener (UrlOpenerHooks.h); nothing without one (the handheld).
// When the opener cannot start one, that is logged once.
void OpenUrl(const char* address);

#endif
