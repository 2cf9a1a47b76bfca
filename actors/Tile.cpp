// Tile: least version until tile layers exist.
#include "actors/Tile.h"

Tile::Tile() {}
Tile::~Tile() {}
int Tile::GetWidth() const { return 0; }
int Tile::GetHeight() const { return 0; }
int Tile::GetTotal() const { return 0; }
