/*
 * Keeps one status line on a stream, rewritten at most once per interval, with a carriage return
 * bringing each write back to the start of the line. width_ remembers the longest text shown, so a
 * shorter text is padded and Clear can blank the whole line. AfterFrame turns the RunOptions
 * callback into a call on the instance passed as the context.
 */
#include "tests/harness/tool/ProgressLine.h"

namespace harness {

namespace {

constexpr std::chrono::milliseconds kInterval(1000);

}  // namespace

ProgressLine::ProgressLine(FILE* to, bool shown, int totalFrames)
    : to_(to), shown_(shown), totalFrames_(totalFrames), lastShown_(Clock::now()) {}

void ProgressLine::AfterFrame(int frame, void* line) { static_cast<ProgressLine*>(line)->FrameDone(frame); }

void ProgressLine::FrameDone(int frame) {
  if (!shown_) return;
  Clock::time_point now = Clock::now();
  // The first line comes only a full interval after construction.
  if (now - lastShown_ < kInterval) return;
  double seconds = std::chrono::duration<double>(now - lastShown_).count();
  // The speed covers the frames since the last line, rounded: 3000 frames in 1.2 s gives 2500.
  long perSecond = long((frame - framesAtLastShown_) / seconds + 0.5);
  // Blanks after the text cover a longer line shown before.
  int width = std::fprintf(to_, "\rtvk-headless: frame %d of %d, %ld frames a second", frame, totalFrames_, perSecond);
  if (width < width_) std::fprintf(to_, "%*s", width_ - width, "");
  if (width > width_) width_ = width;
  std::fflush(to_);
  lastShown_ = now;
  framesAtLastShown_ = frame;
}

void ProgressLine::Clear() {
  if (!shown_ || width_ == 0) return;
  // The blanks are followed by a return, so the next text starts at the first column.
  std::fprintf(to_, "\r%*s\r", width_, "");
  std::fflush(to_);
  width_ = 0;
}

}  // namespace harness
