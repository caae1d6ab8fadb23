// The byte ranges a bulk build measures: many texts at once give exactly
// the ranges that adding them one by one gives, whatever the span's width
// and place in the text, in texts both shorter and longer than a block.
#include "datastore/db/key_codes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kelvo {
namespace {

TEST(ByteRangesTest, ManyAtOnceAgreeWithOneByOne) {
  struct Shape {
    std::size_t first, width, stride;
  };
  const Shape shapes[] = {
      {1, 39, 40},   // one whole block and a part block
      {1, 97, 200},  // three blocks and a part
      {0, 64, 64},   // whole blocks only
      {3, 5, 9},     // a text shorter than a block
      {0, 20, 31},   // a part block in a text just short of a block
      {40, 10, 50},  // a part block late in the text
      {2, 30, 32},   // a part block in a text of exactly a block
  };
  std::mt19937 rng(11);
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(::testing::Message() << shape.first << "+" << shape.width << " in " << shape.stride);
    const std::size_t n = 300;
    std::vector<std::uint8_t> texts(n * shape.stride);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Positions with their own narrow ranges, so a byte taken from the
      // wrong position shows.
      texts[i] = std::uint8_t(i % shape.stride * 5 + rng() % 4);
    }
    db::ByteRanges one_by_one(shape.first, shape.width), at_once(shape.first, shape.width);
    for (std::size_t t = 0; t < n; ++t) one_by_one.Add(texts.data() + t * shape.stride);
    // In uneven batches, as a scan hands them over.
    for (std::size_t t = 0; t < n;) {
      std::size_t batch = std::min<std::size_t>(n - t, 1 + rng() % 70);
      at_once.AddMany(texts.data() + t * shape.stride, batch, shape.stride);
      t += batch;
    }
    for (std::size_t p = shape.first; p < shape.first + shape.width; ++p) {
      EXPECT_EQ(at_once.low(p), one_by_one.low(p)) << p;
      EXPECT_EQ(at_once.high(p), one_by_one.high(p)) << p;
    }
  }
}

}  // namespace
}  // namespace kelvo
