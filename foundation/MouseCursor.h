// The system mouse cursor's visibility, remembered alongside SDL's own.
#ifndef TVK_FOUNDATION_MOUSECURSOR_H
#define TVK_FOUNDATION_MOUSECURSOR_H

void ShowMouseCursor();
void HideMouseCursor();
bool IsMouseCursorVisible();

#endif
