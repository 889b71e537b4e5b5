#pragma once

#include <cstdint>
#include <string>

namespace catalogue {

// A JPEG of width x height in mid grey, made by hand to stress a decoder: `components` (1, 3
// or 4) whose first is sampled `sampling` x `sampling` and the others 1x1. A sequential one
// has one scan of all components; a progressive one has a first scan of their DC values,
// then `scans` - 1 scans that each say "no AC values" for the first component in a few
// bytes: a decoder passes over every block of it each time. Decoders take it as it is (a
// repeated scan is only worth a warning to them). About one bit per block.
struct JpegRecipe {
    uint16_t width = 16;
    uint16_t height = 16;
    int components = 3;
    int sampling = 1;
    bool progressive = false;
    int scans = 1;
};
std::string CraftedJpeg(const JpegRecipe& recipe);

}  // namespace catalogue
