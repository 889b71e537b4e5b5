#pragma once

#include <cstdint>
#include <string>

namespace mj {

// The picture formats the game takes from outside.
enum class PictureFormat { Png, Jpeg, Gif };
const char* PictureFormatName(PictureFormat format);

// The largest picture the game decodes from outside.
struct PictureLimits {
    uint32_t maxSide = 4096;
    uint64_t maxPixels = 16u * 1024u * 1024u;
};

// What a downloaded picture is, read from its own structure before any decoder sees it.
struct PictureFacts {
    bool ok = false;
    std::string error;  // why the bytes are refused, when not ok
    PictureFormat format = PictureFormat::Png;
    // The size the format's decoder makes: a PNG's header, a JPEG's frame, a GIF's first
    // image (which is what a decoder of one still picture returns).
    uint32_t width = 0;
    uint32_t height = 0;
    int frames = 0;  // images in a GIF; 1 for PNG and JPEG
};

// Takes only PNG, JPEG and GIF, told by their signatures. The size that decides the
// memory is read where the decoder reads it: the PNG header, the JPEG frame header, and
// for a GIF every image's own descriptor (a GIF's screen size says nothing about the size
// of its images). A picture whose size is zero, or larger than the limits on either side
// or in pixels, is refused, and so is a structure that is cut short or malformed before
// that size is known. Any bytes at all are safe to pass.
PictureFacts CheckPicture(const std::string& bytes, const PictureLimits& limits = {});

// The size a picture of width x height is kept at when it may be at most maxWidth x
// maxHeight: itself when it fits, else shrunk with its proportions kept (at least 1x1).
struct PictureSize {
    int width = 0;
    int height = 0;
};
PictureSize FitWithin(uint32_t width, uint32_t height, int maxWidth, int maxHeight);

}  // namespace mj
