// Stream strings (see StreamString.h).
#include "foundation/StreamString.h"

#include "foundation/ReadingSettings.h"
#include "foundation/StoredString.h"
#include "foundation/tvkRWops.h"
#include "foundation/tvkString.h"

int ReadStreamByte(tvkRWops* stream) {
  unsigned char byte = 0;
  if (!stream || tvkRWread(stream, &byte, 1, 1) != 1) return -1;
  return byte;
}

void WriteStreamByte(tvkRWops* stream, unsigned char byte) {
  if (stream) tvkRWwrite(stream, &byte, 1, 1);
}

bool ReadStreamString(tvkRWops* stream, tvkString& text) {
  if (IsStreamStringPrefixed()) return ReadStoredString(text, stream, false);
  text.Clear();
  // Collected in pieces: appending byte by byte would copy the text each time.
  const int kPieceSize = 256;
  char piece[kPieceSize + 1];
  int used = 0;
  int byte;
  while ((byte = ReadStreamByte(stream)) > 0) {
    piece[used++] = static_cast<char>(byte);
    if (used == kPieceSize) {
      piece[used] = 0;
      text.Append(piece, used);
      used = 0;
    }
  }
  piece[used] = 0;
  if (used) text.Append(piece, used);
  return byte == 0;
}

void WriteStreamString(tvkRWops* stream, const tvkString& text, bool prefixed) {
  if (!stream) return;
  if (prefixed) {
    WriteStoredString(text, stream);
    return;
  }
  tvkString narrow(text);
  const char* bytes = narrow.GetCharBuf();
  if (narrow.length > 0) tvkRWwrite(stream, bytes, 1, narrow.length);
  WriteStreamByte(stream, 0);
}
