// The frame a long run has reached and its speed in frames a second, on one
// line of the terminal rewritten about once a second, so that a run of
// millions of frames is seen to be alive. Shown only when standard error is
// a terminal: in a file or a pipe the line would only be noise.
#ifndef TVK_TESTS_HARNESS_TOOL_PROGRESSLINE_H
#define TVK_TESTS_HARNESS_TOOL_PROGRESSLINE_H

#include <chrono>
#include <cstdio>

namespace harness {

class ProgressLine {
 public:
  // `to` is the terminal's stream; `shown` false makes every call do nothing.
  ProgressLine(FILE* to, bool shown, int totalFrames);

  // After each frame; a RunOptions::afterFrame callback with the line as its
  // context.
  static void AfterFrame(int frame, void* line);
  void FrameDone(int frame);
  // Takes the line off the terminal, before the run's summary is printed.
  void Clear();

 private:
  typedef std::chrono::steady_clock Clock;

  FILE* to_;
  bool shown_;
  int totalFrames_;
  Clock::time_point lastShown_;
  int framesAtLastShown_ = 0;
  int width_ = 0;  // characters on the line now
};

}  // namespace harness

#endif
