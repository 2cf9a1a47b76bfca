// The leak checker's own suppressions for every program of the sanitizer
// build (linked into each of them, and only there): what it finds of these
// is the libraries' keeping, not the player's leaking.

// Xlib keeps a few strings (its input method's and input context's names,
// made as SDL opens the display) until the process ends, and never frees
// them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libX11.so\n"; }
