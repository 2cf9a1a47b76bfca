// The sound and music builtins. Channel numbers as scripts use them: 1 is
// the music; 0 and every negative number mean all mixer channels; n above 1
// is mixer channel n - 2 (what PlaySound answered for it). Outside game mode
// they answer 0 and do nothing; without open audio the channel builtins do
// nothing.
#include <SDL/SDL_mixer.h>

#include "actors/ActionExecutors.h"
#include "game/GameControl.h"
#include "game/MusicLoader.h"
#include "script/BuiltinArguments.h"
#include "script/BuiltinAudio.h"
#include "script/GameBuiltinFunctions.h"

int MixerChannelOf(int channel) { return channel <= 0 ? -1 : channel - 2; }

void ScriptPanLevels(double pan, int* left, int* right) {
  double p = pan * 255;
  if (!(p >= -255)) p = p != p ? 0 : -255;  // NaN counts as centre
  if (p > 255) p = 255;
  *left = 255;
  *right = 255;
  if (p > 0) *left = int(255 - p);
  if (p < 0) *right = int(255 + p);
}

int VolumeLevel(double volume) {
  double v = volume != volume ? 0 : volume;  // NaN counts as silence
  if (v < 0) v = 0;
  if (v > 1) v = 1;
  return int(v * 128);
}

namespace {

// The controller when a game plays with open audio, else null.
GameControl* AudibleController() {
  GameControl* controller = TheGameControl();
  return controller && controller->InGameMode() && controller->audioOpen ? controller : nullptr;
}

constexpr int kMusicChannel = 1;

}  // namespace

val_t BuiltinPlaySound() {
  if (!InGameModeNow()) return IntResult(0);
  BuiltinCall call("PlaySound");
  return IntResult(ExecPlaySound(call.Name(0).get(), call.Double(1), call.Int(2), 0));
}

val_t BuiltinPlaySound2() {
  if (!InGameModeNow()) return IntResult(0);
  BuiltinCall call("PlaySound2");
  int16_t pan = static_cast<int16_t>(TruncateToInt(call.Double(3) * 255));
  return IntResult(ExecPlaySound(call.Name(0).get(), call.Double(1), call.Int(2), pan));
}

val_t BuiltinPlayMusic() {
  if (!InGameModeNow()) return IntResult(0);
  BuiltinCall call("PlayMusic");
  return IntResult(ExecPlayMusic(call.Name(0).get(), call.Double(1), call.Int(2), 0));
}

val_t BuiltinPlayMusic2() {
  if (!InGameModeNow()) return IntResult(0);
  BuiltinCall call("PlayMusic2");
  return IntResult(ExecPlayMusic(call.Name(0).get(), call.Double(1), call.Int(2), call.Int(3)));
}

// The mixer grows its panning table to any channel number it is given
// before it refuses a channel it does not have: a script's channel 2^31
// would take gigabytes. Only channels the mixer has (or -1) are passed on.
val_t BuiltinSetPan() {
  BuiltinCall call("setPan");
  int channel = call.Int(0);
  int mixerChannel = MixerChannelOf(channel);
  if (AudibleController() && channel != kMusicChannel && mixerChannel < Mix_AllocateChannels(-1)) {
    int left, right;
    ScriptPanLevels(call.Double(1), &left, &right);
    Mix_SetPanning(mixerChannel, Uint8(left), Uint8(right));
  }
  return IntResult(0);
}

val_t BuiltinSetVolume() {
  BuiltinCall call("setVolume");
  int channel = call.Int(0);
  if (AudibleController()) {
    int level = VolumeLevel(call.Double(1));
    if (channel == kMusicChannel)
      Mix_VolumeMusic(level);
    else
      Mix_Volume(MixerChannelOf(channel), level);
  }
  return IntResult(0);
}

// Stopping the music also drops the plays the controller would still start
// and the loads still pending, which would otherwise start it again.
val_t BuiltinStopSound() {
  BuiltinCall call("stopSound");
  int channel = call.Int(0);
  GameControl* controller = AudibleController();
  if (controller && channel == kMusicChannel) {
    MusicLoader::Instance().Supersede();
    MuteEx guard;
    controller->musicReplaysLeft = 0;
    Mix_HaltMusic();
  } else if (controller) {
    Mix_HaltChannel(MixerChannelOf(channel));
  }
  return IntResult(0);
}
