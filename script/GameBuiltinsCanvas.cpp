// The canvas builtins: drawing on the event actor's canvas and converting
// points between the screen and the event actor. Without a canvas event
// actor the drawing does nothing (the canvas operations' own rule); an
// event actor deleted meanwhile is never drawn on.
#include "actors/Action.h"
#include "actors/ActionTargets.h"
#include "actors/Actor.h"
#include "actors/CanvasBuiltins.h"
#include "interpreter/script_embedding.h"
#include "sprite/KrCanvasResource.h"
#include "script/BuiltinArguments.h"
#include "script/GameBuiltinFunctions.h"

namespace {

int IntArgument(int index) { return script_args_t::current().int_at(index); }
double DoubleArgument(int index) { return script_args_t::current().double_at(index); }

// Converts the point the two int pointers hold, in place, when both are
// reachable and an event actor lives.
val_t ConvertPoint(void (*convert)(int*, int*)) {
  script_args_t args = script_args_t::current();
  ptr_t xPointer = args.pointer_at(0), yPointer = args.pointer_at(1);
  int32_t x, y;
  if (LiveEventActor() && ReadScriptInt(xPointer, &x) && ReadScriptInt(yPointer, &y)) {
    int cx = x, cy = y;
    convert(&cx, &cy);
    WriteScriptInt(xPointer, cx);
    WriteScriptInt(yPointer, cy);
  }
  return IntResult(0);
}

// Drawing that may cover the whole canvas costs time with its size: the
// canvas's bytes count as work for the stop poll.
void ReportCanvasWork() {
  Actor* actor = Action::GetEventActor();
  KrCanvasResource* resource = actor ? actor->GetCanvasResource() : nullptr;
  if (resource) interp_builtin_work(uint64_t(resource->Width()) * uint64_t(resource->Height()) * 4u);
}

}  // namespace

val_t BuiltinSetPen() {
  if (LiveEventActor()) CanvasSetPen(IntArgument(0), IntArgument(1), IntArgument(2), DoubleArgument(3), IntArgument(4));
  return IntResult(0);
}

val_t BuiltinMoveTo() {
  if (LiveEventActor()) CanvasMoveTo(IntArgument(0), IntArgument(1));
  return IntResult(0);
}

val_t BuiltinLineTo() {
  if (!LiveEventActor()) return IntResult(0);
  CanvasLineTo(IntArgument(0), IntArgument(1));
  ReportCanvasWork();
  return IntResult(0);
}

val_t BuiltinScreenToActor() { return ConvertPoint(ScreenToActor); }
val_t BuiltinActorToScreen() { return ConvertPoint(ActorToScreen); }

val_t BuiltinErase() {
  if (!LiveEventActor()) return IntResult(0);
  CanvasErase(IntArgument(0), IntArgument(1), IntArgument(2), DoubleArgument(3));
  ReportCanvasWork();
  return IntResult(0);
}

val_t BuiltinPutPixel() {
  if (LiveEventActor()) CanvasPutPixel(IntArgument(0), IntArgument(1));
  return IntResult(0);
}

val_t BuiltinSaveCanvas() {
  if (!LiveEventActor()) return IntResult(0);
  CanvasSave();
  ReportCanvasWork();
  return IntResult(0);
}

val_t BuiltinRestoreCanvas() {
  if (!LiveEventActor()) return IntResult(0);
  CanvasRestore();
  ReportCanvasWork();
  return IntResult(0);
}
