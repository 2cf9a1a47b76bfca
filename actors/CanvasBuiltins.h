// The canvas operations as the script builtins call them: each acts on
// the current event actor (the actor whose event is running) and does
// nothing when there is none or it is not a canvas actor.
#ifndef TVK_ACTORS_CANVASBUILTINS_H
#define TVK_ACTORS_CANVASBUILTINS_H

void CanvasSetPen(int red, int green, int blue, double transparency, int size);
void CanvasMoveTo(int x, int y);
void CanvasLineTo(int x, int y);
void CanvasPutPixel(int x, int y);
void CanvasErase(int red, int green, int blue, double transparency);
void CanvasSave();
void CanvasRestore();

#endif
