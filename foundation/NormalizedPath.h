// A MemAlloc'ed copy of a path with its separators folded (NormalizePath),
// freed with the object.
#ifndef TVK_FOUNDATION_NORMALIZEDPATH_H
#define TVK_FOUNDATION_NORMALIZEDPATH_H

class NormalizedPath {
 public:
  explicit NormalizedPath(const char* path);
  ~NormalizedPath();
  NormalizedPath(const NormalizedPath&) = delete;
  NormalizedPath& operator=(const NormalizedPath&) = delete;
  // Null when the copy could not be allocated.
  const char* get() const { return text_; }

 private:
  char* text_;
};

#endif
