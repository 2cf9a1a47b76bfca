// The arithmetic of the channel builtins, on plain numbers.
#ifndef TVK_SCRIPT_BUILTINAUDIO_H
#define TVK_SCRIPT_BUILTINAUDIO_H

// The mixer channel of a script channel number above 1 (n - 2), or -1 (all
// channels) for 0 and negative numbers. Channel 1, the music, is the
// callers' to handle.
int MixerChannelOf(int channel);
// Left and right levels (0 .. 255) of a pan from -1 (left) to 1 (right):
// the side away from the pan is lowered, the other stays at 255. Pans
// outside -1 .. 1 count as the nearest end.
void ScriptPanLevels(double pan, int* left, int* right);
// Mixer volume (0 .. 128) of a volume from 0 to 1, limited to that range.
int VolumeLevel(double volume);

#endif
