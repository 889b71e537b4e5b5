#pragma once

#include <cstdint>
#include <string>

namespace catalogue {

// Pictures made to hurt a client that trusts them, and one honest large picture. The
// catalogue stand-in serves them at /hostile/<name>; tests build them from here too.

// A GIF whose screen is 1x1 while its one image is width x height; with its tiny image data
// it is 35 bytes whatever the size it claims.
std::string GifBomb(uint16_t width, uint16_t height);

// A GIF of `frames` images of 1x1 each, the last one of which is width x height.
std::string GifWithLateBigFrame(int frames, uint16_t width, uint16_t height);

// 399 bytes that open like a JPEG whose frame is 257x257 but hold a 6000x6000 SVG drawing:
// a decoder that guesses the format from the content draws the SVG.
std::string SvgInJpegClothing();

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

// A real PNG of width x height pixels of one colour (RGB), deflated row by row: a 4096x4096
// one is about 56 KB and decodes to 64 MB.
std::string SolidPng(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b);

}  // namespace catalogue
