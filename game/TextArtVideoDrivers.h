// SDL falls back to drawing the screen as text art in the terminal (its
// aalib and caca drivers) when no display answers. A player started that way
// shows no game and garbles the terminal, so such a driver is used only when
// the user names it in SDL_VIDEODRIVER; otherwise the start of the media
// library fails, with a reason that names the display.
//
// Main thread, at start-up.
#ifndef TVK_GAME_TEXTARTVIDEODRIVERS_H
#define TVK_GAME_TEXTARTVIDEODRIVERS_H

#include <cstdint>
#include <string>

// SDL_Init with the flags, kept off the text-art drivers. False when SDL
// could not be started or only a text-art driver was left: SDL's error text
// then says why, naming the display when none answered.
bool StartSdlWithoutTextArt(uint32_t flags);

// SDL draws with a text-art driver (one the user named).
bool TextArtDriverRuns();

// Why no display can be used: "no display (DISPLAY is not set)" or "the
// display NAME does not answer" (within SDL's 127 characters of error text).
std::string MissingDisplayReason();

#endif
