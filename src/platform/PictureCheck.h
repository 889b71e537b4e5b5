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
    // What a JPEG's decode may take (see JpegDecodeBytes). Measured, the largest JPEG of
    // each kind this lets through keeps the browser's memory under 200 MB with the game's own
    // 30 MB in it, and the desktop process under 170 MB.
    uint64_t maxJpegDecodeBytes = 112u * 1024u * 1024u;
    // Scans (SOS segments) a JPEG may have: each one costs a pass over all its blocks, and
    // a progressive picture can repeat one scan without end. Encoders write 1 to 4 scans for
    // a baseline picture, 10 for a progressive colour one and up to 18 for a progressive
    // CMYK one; 100 leaves room for hand-made scan scripts and bounds the work at about ten
    // times that of a real picture.
    int maxJpegScans = 100;
};

// What a JPEG's frame header says about the memory its decode takes.
struct JpegFrame {
    bool progressive = false;
    int components = 0;
    uint8_t horizontal[4] = {};  // each component's sampling factors, 1 to 4
    uint8_t vertical[4] = {};
};

// The memory a JPEG of width x height with this frame takes to decode and keep: a plane of
// samples for every component, rounded up to whole blocks of whole MCUs (stb_image keeps
// them, libjpeg less), and for a progressive one the whole image's coefficients too (64 of
// 2 bytes a block) until the last scan; the decoder's output (3 bytes a pixel, 4 for CMYK);
// and the game's RGBA copy of it. All of it counts, not the largest at one moment: the
// browser's memory grows for each buffer that does not fit a hole another left, and never
// shrinks.
uint64_t JpegDecodeBytes(uint32_t width, uint32_t height, const JpegFrame& frame);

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
    int scans = 0;   // a JPEG's scans up to its end of image
    JpegFrame jpeg;  // a JPEG's frame
};

// Takes only PNG, JPEG and GIF, told by their signatures. The size that decides the
// memory is read where the decoder reads it: the PNG header, the JPEG frame header, and
// for a GIF every image's own descriptor (a GIF's screen size says nothing about the size
// of its images). A picture whose size is zero, or larger than the limits on either side
// or in pixels, is refused, and so is a structure that is cut short or malformed before
// that size is known. A JPEG is walked to its end of image: one with more scans than the
// limit, or whose decode would take more than the limit's bytes, is refused too. Any bytes
// at all are safe to pass; the walk reads each byte at most once.
PictureFacts CheckPicture(const std::string& bytes, const PictureLimits& limits = {});

// The size a picture of width x height is kept at when it may be at most maxWidth x
// maxHeight: itself when it fits, else shrunk with its proportions kept (at least 1x1).
struct PictureSize {
    int width = 0;
    int height = 0;
};
PictureSize FitWithin(uint32_t width, uint32_t height, int maxWidth, int maxHeight);

}  // namespace mj
