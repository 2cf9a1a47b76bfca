// Shared pieces of the game-stream readers: the version limits and the
// game properties at the end of the stream.
#ifndef TVK_GAME_GAMESTREAMFORMAT_H
#define TVK_GAME_GAMESTREAMFORMAT_H

#include <cstdint>
#include <string>

#include "foundation/tvkString.h"

class GameControl;
class GameStreamReader;

// Streams of this version and below have the old layout.
constexpr uint32_t kLastOldGameVersion = 8;
// The newest game-file version and editor version this player reads.
constexpr uint32_t kNewestGameVersion = 48;
constexpr uint32_t kNewestWriterVersion = 0x01030500;
// Ends the list of animation definitions.
constexpr const char* kAnimationListEnd = "tvk_E N D";

struct stGameProperties {
  uint16_t width = 0, height = 0;
  uint8_t fullScreen = 0;
  uint16_t frameRate = 0, audioRate = 0;
  uint8_t stereo = 0;
  uint16_t mixingChannels = 0;
  uint8_t unusedByte = 0;
  uint8_t suspendOnFocusLoss = 1;
  uint8_t escQuits = 1;
  uint8_t gridShown = 0, gridSnap = 0;
  uint16_t gridWidth = 0, gridHeight = 0;
  int32_t axisValue1 = 0, axisValue2 = 0;
  uint32_t background = 0;
  int32_t viewMargin = 0;
  uint8_t screenFlag = 0, motionCompensation = 0, thirdScreenFlag = 0;
  tvkString text1, text2;
};

// The properties block of the stream version (8 and below: the old block);
// key-map pairs go into the controller's device key map as they are read.
void ReadGameProperties(GameStreamReader& in, uint32_t version, stGameProperties* out, GameControl& game);
// The screen flags are stored always; the rest (grid, Axis values, the
// properties themselves) only on a fresh load.
void ApplyGameProperties(const stGameProperties& properties, bool appending, GameControl& game);
// Sets SDL's error text to message and answers false; with reset the
// controller is reset after a failed load first.
bool RefuseGameStream(GameControl& game, const std::string& message, bool reset);

#endif
