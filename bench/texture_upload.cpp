// Preparing an image for an OpenGL texture: the engine's blue-green-red-alpha
// pixels copied into a power-of-two buffer as red-green-blue-alpha with a
// one-pixel border repeating the edges (CopyPixelsWithBorder), against
// SDL_ConvertSurface doing the same channel swap into a surface of the
// image's own size, no border. Both are timed side by side in the same
// iterations; the counter sdl_ratio is SDL's time over the copy's (above 1:
// the copy is faster). The resampling copy of oversized images
// (CopyPixelsNoBorder) is timed against the same reference.
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>

#include <chrono>
#include <vector>

#include "bench/SdlForBenchmarks.h"
#include "platform/windows/KrTexture.h"

namespace {

typedef std::chrono::steady_clock Clock;

std::vector<uint8_t> Image(int side) {
  std::vector<uint8_t> bytes(size_t(side) * side * 4);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 31 + (i >> 9));
  return bytes;
}

// The reference: SDL's own conversion from the engine's layout to OpenGL's.
double TimeSdlConversion(std::vector<uint8_t>& image, int side, SDL_PixelFormat* rgba) {
  SDL_Surface* source = SDL_CreateRGBSurfaceFrom(image.data(), side, side, 32, side * 4, 0xff0000, 0xff00, 0xff,
                                                 0xff000000);
  const Clock::time_point start = Clock::now();
  SDL_Surface* converted = SDL_ConvertSurface(source, rgba, SDL_SWSURFACE);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  benchmark::DoNotOptimize(converted->pixels);
  SDL_FreeSurface(converted);
  SDL_FreeSurface(source);
  return seconds;
}

void RunAgainstSdl(benchmark::State& state, bool resample) {
  const int side = int(state.range(0));
  std::vector<uint8_t> image = Image(side);
  const TextureLayout layout = LayoutTexture(side, side, resample ? side / 2 : 4096, false);
  std::vector<uint8_t> buffer(UploadBufferBytes(layout.textureWidth, layout.textureHeight));
  SDL_Surface* formatHolder = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xff, 0xff00, 0xff0000, 0xff000000);
  double copySeconds = 0, sdlSeconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (resample)
      CopyPixelsNoBorder(image.data(), side, side, buffer.data(), layout.textureWidth);
    else
      CopyPixelsWithBorder(image.data(), side, side, buffer.data(), layout.textureWidth);
    copySeconds += std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(buffer.data());
    sdlSeconds += TimeSdlConversion(image, side, formatHolder->format);
  }
  SDL_FreeSurface(formatHolder);
  state.counters["sdl_ratio"] = copySeconds > 0 ? sdlSeconds / copySeconds : 0;
}

void BM_CopyWithBorder(benchmark::State& state) { RunAgainstSdl(state, false); }
void BM_ResampleHalf(benchmark::State& state) { RunAgainstSdl(state, true); }

BENCHMARK(BM_CopyWithBorder)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(BM_ResampleHalf)->Arg(256)->Arg(1024);

}  // namespace

int main(int argc, char** argv) {
  StartSdlForBenchmarks(0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
