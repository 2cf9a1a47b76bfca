// The desktop command line and the text other programs send the window:
// any bytes split into arguments that lie inside the text, counted the same
// with and without the argument vector, with the owned form agreeing; and
// any block posted as outside text kept to 255 bytes.
#include <SDL/SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/windows/CommandLine.h"
#include "platform/windows/DesktopWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  const size_t length = std::strlen(text.data());
  const std::vector<char> original(text);

  const int count = SplitCommandLine(text.data(), nullptr);
  fuzz::check(text == original);  // counting writes nothing
  std::vector<char*> argv(size_t(count) + 1, nullptr);
  fuzz::check(SplitCommandLine(text.data(), argv.data()) == count);
  fuzz::check(argv[size_t(count)] == nullptr);
  for (int i = 0; i < count; ++i) {
    char* argument = argv[size_t(i)];
    fuzz::check(argument >= text.data() && argument <= text.data() + length);
    fuzz::check(argument + std::strlen(argument) <= text.data() + length);
  }

  CommandLineArguments owned(original.data());
  fuzz::check(owned.Count() == count);
  for (int i = 0; i < count; ++i) fuzz::check(std::strcmp(owned.Vector()[i], argv[size_t(i)]) == 0);

  static bool eventsReady = SDL_Init(SDL_INIT_VIDEO) == 0;
  if (eventsReady && PostOutsideText(data, size)) {
    fuzz::check(std::strlen(OutsideText()) <= kOutsideTextMax);
    fuzz::check(std::memcmp(OutsideText(), data, std::strlen(OutsideText())) == 0);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
  }
  return 0;
}
