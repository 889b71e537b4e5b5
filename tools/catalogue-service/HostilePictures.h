#pragma once

#include <cstdint>
#include <string>

#include "CraftedJpeg.h"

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

// A real PNG of width x height pixels of one colour (RGB), deflated row by row: a 4096x4096
// one is about 56 KB and decodes to 64 MB.
std::string SolidPng(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b);

}  // namespace catalogue
