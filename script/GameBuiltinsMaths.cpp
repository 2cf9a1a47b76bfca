// The maths builtins: angles, rounding, distance and direction, polar
// vectors, random numbers. Angles use the host's full-precision pi (the
// scripts' PI constant has six decimals).
#include <cmath>

#include "actors/Direction.h"
#include "actors/RandomDouble.h"
#include "script/BuiltinArguments.h"
#include "script/BuiltinMaths.h"
#include "script/GameBuiltinFunctions.h"
#include "script/ScriptEngine.h"

// A fraction below one half goes down, any other goes up, so halves round toward positive
// infinity: 2.5 gives 3, -2.5 has floor -3 and fraction 0.5, so it gives -2; -2.6 gives -3.
double RoundHalfUp(double a) {
  double below = std::floor(a);
  return a - below < 0.5 ? below : std::ceil(a);
}

double SignOf(double a) {
  // Zero, including -0.0, answers 0.
  if (a == 0) return 0;
  return a > 0 ? 1 : -1;
}

// Adds two polar vectors given in degrees. The y components are negated before the sum, and the
// resulting point's direction comes from PointDirection. For example, angle 0 with magnitude 3
// plus angle 90 with magnitude 4 gives x 3 and y -4, so the magnitude is 5.
void AddPolarVectors(double* angle1, double* magnitude1, double angle2, double magnitude2) {
  double a1 = *angle1 * ScriptPI() / 180;
  double a2 = angle2 * ScriptPI() / 180;
  double x = *magnitude1 * std::cos(a1) + magnitude2 * std::cos(a2);
  double y = -*magnitude1 * std::sin(a1) - magnitude2 * std::sin(a2);
  *magnitude1 = std::sqrt(x * x + y * y);
  *angle1 = PointDirection(0, 0, x, y);
}

namespace {

double Argument(int index) { return script_args_t::current().double_at(index); }

}  // namespace

val_t BuiltinRadToDeg() { return DoubleResult(Argument(0) * 180 / ScriptPI()); }
val_t BuiltinDegToRad() { return DoubleResult(Argument(0) * ScriptPI() / 180); }
val_t BuiltinRound() { return DoubleResult(RoundHalfUp(Argument(0))); }

val_t BuiltinMin() {
  double a = Argument(0), b = Argument(1);
  // Equal values answer b.
  return DoubleResult(a < b ? a : b);
}

val_t BuiltinMax() {
  double a = Argument(0), b = Argument(1);
  return DoubleResult(a < b ? b : a);
}

val_t BuiltinDistance() {
  // Distance from (arg0, arg1) to (arg2, arg3).
  double dx = Argument(2) - Argument(0), dy = Argument(3) - Argument(1);
  return DoubleResult(std::sqrt(dx * dx + dy * dy));
}

val_t BuiltinDirection() {
  return DoubleResult(PointDirection(Argument(0), Argument(1), Argument(2), Argument(3)));
}

val_t BuiltinVectorAdd() {
  script_args_t args = script_args_t::current();
  ptr_t anglePointer = args.pointer_at(0), magnitudePointer = args.pointer_at(1);
  double angle, magnitude;
  // Both values are written back only when both pointers could be read; otherwise the script's
  // variables stay as they were.
  if (ReadScriptDouble(anglePointer, &angle) && ReadScriptDouble(magnitudePointer, &magnitude)) {
    AddPolarVectors(&angle, &magnitude, args.double_at(2), args.double_at(3));
    WriteScriptDouble(anglePointer, angle);
    WriteScriptDouble(magnitudePointer, magnitude);
  }
  // Always answers 0; the result travels through the two pointers.
  return IntResult(0);
}

val_t BuiltinAbs() { return DoubleResult(std::fabs(Argument(0))); }
val_t BuiltinSign() { return DoubleResult(SignOf(Argument(0))); }
val_t BuiltinRand() { return DoubleResult(RandomDouble(Argument(0))); }
