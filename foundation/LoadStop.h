// LoadStop: what a reader of a long table of outside data asks between its
// entries, so that a player told to quit while it reads a table of millions
// of entries (the embedded files, the resource index) ends at once and not
// after the table. A reader told to stop keeps nothing of the table, says
// once that it stopped, and leaves the rest of the load to go on quickly
// (the player then takes the quit); it does not refuse the game.
#ifndef TVK_FOUNDATION_LOADSTOP_H
#define TVK_FOUNDATION_LOADSTOP_H

class LoadStop {
 public:
  virtual ~LoadStop() = default;
  // Asked between entries, from the thread that loads: kept cheap by its
  // maker (the game's asks its host at most once per 20 ms and looks at the
  // clock otherwise). True once the load is to stop; stays true.
  virtual bool Requested() = 0;
};

#endif
