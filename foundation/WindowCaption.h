// The window's caption, set through whatever window the player has.
#ifndef TVK_FOUNDATION_WINDOWCAPTION_H
#define TVK_FOUNDATION_WINDOWCAPTION_H

// Receives window captions. The desktop start-up installs one that sets the
// real caption; the handheld has no window and installs none.
typedef void (*CaptionHook)(const char* title, const char* icon);
// Null removes the hook.
void InstallCaptionHook(CaptionHook hook);
// Forwards to the caption hook; does nothing while none is installed.
void SetWindowCaption(const char* title, const char* icon);

#endif
