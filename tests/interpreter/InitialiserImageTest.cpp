// The image of an initialiser against a plain byte array that is written in
// place: whatever the order of writes and extensions, copying the image out
// gives the same bytes, cut at any limit; and the image holds only the bytes
// written, however large the object.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "interpreter/initialiser_image.h"

using namespace interp;

namespace {

// The object as a whole array, zero where nothing was written.
struct ByteModel {
    std::vector<unsigned char> bytes;
    void extend_to(size_t end) {
        if (bytes.size() < end)
            bytes.resize(end, 0);
    }
    void write(size_t offset, const unsigned char* data, size_t length) {
        extend_to(offset + length);
        for (size_t i = 0; i < length; ++i)
            bytes[offset + i] = data[i];
    }
};

TEST(InitialiserImage, CopiesMatchAnObjectWrittenInPlace) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 400; ++round) {
        initialiser_image_t image;
        ByteModel model;
        int steps = int(random() % 12);
        for (int step = 0; step < steps; ++step) {
            size_t offset = random() % 48;
            size_t length = random() % 9;
            if (random() % 3 == 0) {
                image.extend_to(offset + length);
                model.extend_to(offset + length);
                continue;
            }
            unsigned char data[8];
            for (size_t i = 0; i < length; ++i)
                data[i] = uint8_t(1 + random() % 255);
            image.write(offset, data, length);
            model.write(offset, data, length);
        }
        ASSERT_EQ(image.size(), model.bytes.size()) << round;
        for (size_t limit : {size_t(0), size_t(5), model.bytes.size() / 2, model.bytes.size(), size_t(64)}) {
            // A dirty target: the copy must zero what it covers.
            std::vector<unsigned char> target(64, 0xEE);
            image.copy_to(target.data(), limit);
            // A zero target: the writes alone.
            std::vector<unsigned char> zeros(64, 0);
            image.write_over_zeros(zeros.data(), limit);
            for (size_t i = 0; i < target.size(); ++i) {
                bool covered = i < limit && i < model.bytes.size();
                ASSERT_EQ(target[i], covered ? model.bytes[i] : 0xEE) << "round " << round << " limit " << limit << " byte " << i;
                ASSERT_EQ(zeros[i], covered ? model.bytes[i] : 0) << "round " << round << " limit " << limit << " byte " << i;
            }
        }
    }
}

TEST(InitialiserImage, HoldsOnlyTheBytesWritten) {
    initialiser_image_t image;
    const unsigned char ab[] = {'a', 'b', 0};
    image.extend_to(4);
    image.write(0, "\x07\0\0\0", 4);
    image.write(4, ab, 3);                 // continues the first write
    image.extend_to(4 + 2000000000u);      // the rest of a 2e9-byte array
    image.write(2000000004u, "\x09\0\0\0", 4);
    EXPECT_EQ(image.size(), 2000000008u);
    EXPECT_EQ(image.bytes_held(), 11u);
    std::vector<unsigned char> head(16, 0xEE);
    image.copy_to(head.data(), head.size());
    const unsigned char expected[16] = {7, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(head[i], expected[i]) << i;
}

}  // namespace
