// The bytes an aggregate's initialiser gives its object, before the object's
// storage exists. Only what the initialiser writes is held: the rest of the
// object (a long array given a short string, the members a list leaves out)
// is zero and costs nothing, so a text declaring a huge object with a small
// initialiser makes no huge host block. Writes are kept in the order made and
// laid over zeros when the image is copied out; a write that continues the
// previous one extends it.
//
// Main thread only (the compiler is).
#ifndef TVK_INTERPRETER_INITIALISER_IMAGE_H
#define TVK_INTERPRETER_INITIALISER_IMAGE_H

#include <cstddef>
#include <vector>

namespace interp {

class initialiser_image_t {
public:
    // The object's first `end` bytes belong to the image (zero unless written).
    void extend_to(size_t end);
    // Writes `length` bytes at `offset` (the image extends over them).
    void write(size_t offset, const void* bytes, size_t length);
    // The bytes the image covers: the highest end written or extended to.
    size_t size() const { return extent_; }
    bool empty() const { return extent_ == 0; }
    // The host bytes the writes hold: what the image costs however large the
    // object it initialises.
    size_t bytes_held() const { return bytes_.size(); }
    // Zeroes the first min(size(), limit) bytes of `target`, then lays every
    // write over them, each cut at `limit`.
    void copy_to(unsigned char* target, size_t limit) const;
    // Lays every write, cut at `limit`, over a target that is zero already
    // (a fresh script block): the zeros between the writes cost nothing.
    void write_over_zeros(unsigned char* target, size_t limit) const;

private:
    struct write_t {
        size_t offset;
        size_t start;  // in bytes_
        size_t length;
    };
    std::vector<unsigned char> bytes_;
    std::vector<write_t> writes_;
    size_t extent_ = 0;
};

}  // namespace interp

#endif
