// Tile: an actor's tile layer.
//
// Least version until tile layers exist: no layer is ever made, so these
// answers are never asked for; they report an empty layer.
#ifndef TVK_ACTORS_TILE_H
#define TVK_ACTORS_TILE_H

class Tile {
 public:
  Tile();
  virtual ~Tile();
  int GetWidth() const;
  int GetHeight() const;
  // The pixel total of the layer's tiles (an actor's area).
  int GetTotal() const;
};

#endif
