#include "platform/PictureCheck.h"

#include <algorithm>
#include <cmath>

namespace mj {

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// Reads the bytes of a picture without ever stepping past their end.
class Bytes {
  public:
    explicit Bytes(const std::string& bytes) : _b(bytes) {}
    size_t size() const { return _b.size(); }
    bool Has(size_t at, size_t count) const { return at <= _b.size() && count <= _b.size() - at; }
    unsigned At(size_t at) const { return static_cast<unsigned char>(_b[at]); }
    uint32_t BigEndian(size_t at, int count) const {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i) v = (v << 8) | At(at + static_cast<size_t>(i));
        return v;
    }
    uint32_t LittleEndian16(size_t at) const { return At(at) | (At(at + 1) << 8); }
    size_t Find(unsigned char byte, size_t from) const {
        return from < _b.size() ? _b.find(static_cast<char>(byte), from) : std::string::npos;
    }
    bool Starts(const char* prefix, size_t length) const {
        return _b.size() >= length && _b.compare(0, length, prefix, length) == 0;
    }

  private:
    // Held by reference: the string must outlive this reader.
    const std::string& _b;
};

PictureFacts Refused(std::string why) {
    PictureFacts facts;
    facts.error = std::move(why);
    return facts;
}

std::string SizeText(uint32_t w, uint32_t h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Empty when a picture of w x h may be decoded, else why not.
std::string SizeProblem(uint32_t w, uint32_t h, const PictureLimits& limits) {
    if (w == 0 || h == 0) return "has no pixels (" + SizeText(w, h) + ")";
    // The product is widened to 64 bits, as 65536 x 65536 would wrap to 0 in 32. With the default
    // limits 4096 x 4096 is exactly the largest picture let through.
    if (w > limits.maxSide || h > limits.maxSide || static_cast<uint64_t>(w) * h > limits.maxPixels)
        return "is " + SizeText(w, h) + ", larger than the " +
               SizeText(limits.maxSide, limits.maxSide) + " (" + std::to_string(limits.maxPixels) +
               " pixels) allowed";
    return {};
}

PictureFacts Accepted(PictureFormat format, uint32_t w, uint32_t h, int frames,
                      const PictureLimits& limits) {
    std::string problem = SizeProblem(w, h, limits);
    if (!problem.empty())
        return Refused(std::string(PictureFormatName(format)) + " picture " + problem);
    PictureFacts facts;
    facts.ok = true;
    facts.format = format;
    facts.width = w;
    facts.height = h;
    facts.frames = frames;
    return facts;
}

// The header chunk must come first and says the size the decoder allocates.
PictureFacts CheckPng(const Bytes& b, const PictureLimits& limits) {
    // After the 8 signature bytes come the chunk's length, its type, the width and the height,
    // four bytes each. The one Has call covers all of them, up to offset 23.
    if (!b.Has(8, 16) || b.BigEndian(8, 4) != 13 || b.BigEndian(12, 4) != 0x49484452)  // "IHDR"
        return Refused("PNG picture has no header chunk");
    return Accepted(PictureFormat::Png, b.BigEndian(16, 4), b.BigEndian(20, 4), 1, limits);
}

bool IsJpegFrameMarker(unsigned marker) {
    // The three markers left out lie in the same range but carry tables or are reserved, so
    // reading a size from them would give nonsense.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsRestartMarker(unsigned marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// Reads the components and their sampling from the frame header whose marker is at `at`.
std::string ReadJpegFrame(const Bytes& b, size_t at, uint32_t length, JpegFrame& frame) {
    const unsigned components = b.At(at + 9);
    if (components < 1 || components > 4)
        return "JPEG picture has " + std::to_string(components) + " components";
    if (length < 8 + 3 * components || !b.Has(at + 10, 3 * components))
        return "JPEG picture is cut short before its frame header";
    frame.components = static_cast<int>(components);
    frame.progressive = (b.At(at + 1) & 0x03) == 0x02;  // SOF2, and its differential and
                                                        // arithmetic forms
    for (unsigned i = 0; i < components; ++i) {
        const unsigned sampling = b.At(at + 11 + 3 * i);
        frame.horizontal[i] = static_cast<uint8_t>(sampling >> 4);
        frame.vertical[i] = static_cast<uint8_t>(sampling & 0x0F);
        if (frame.horizontal[i] < 1 || frame.horizontal[i] > 4 || frame.vertical[i] < 1 ||
            frame.vertical[i] > 4)
            return "JPEG picture has a sampling factor out of range";
    }
    return {};
}

// Steps over a scan's coded data to the marker that ends it: a 0xFF followed by anything but
// a stuffed zero, a restart marker or more fill. False when the bytes end first.
bool SkipCodedData(const Bytes& b, size_t& at) {
    while (true) {
        const size_t ff = b.Find(0xFF, at);
        if (ff == std::string::npos || !b.Has(ff, 2)) return false;
        const unsigned next = b.At(ff + 1);
        if (next == 0x00 || IsRestartMarker(next) || next == 0xFF) {
            at = ff + (next == 0xFF ? 1 : 2);
            continue;
        }
        at = ff;
        return true;
    }
}

std::string JpegKind(const JpegFrame& frame) {
    std::string sampling;
    for (int i = 0; i < frame.components; ++i)
        sampling += (i ? "," : "") + std::to_string(frame.horizontal[i]) + "x" +
                    std::to_string(frame.vertical[i]);
    return std::string(frame.progressive ? "progressive" : "sequential") + ", " +
           std::to_string(frame.components) + " component" + (frame.components > 1 ? "s" : "") +
           " sampled " + sampling;
}

// Walks every segment to the end of the image, as the decoder does: the frame header says
// what the decode holds, and every scan costs a pass over the picture. After the frame the
// bytes may end anywhere (the decoder shows what came), but never hold what a decoder
// would have to guess around.
PictureFacts CheckJpeg(const Bytes& b, const PictureLimits& limits) {
    const std::string cut = "JPEG picture is cut short before its frame header";
    const std::string malformed = "JPEG picture is malformed before its frame header";
    PictureFacts facts;
    bool haveFrame = false;
    size_t at = 2;
    while (b.Has(at, 2) || !haveFrame) {
        if (!b.Has(at, 2)) return Refused(cut);
        if (b.At(at) != 0xFF)
            return Refused(haveFrame ? "JPEG picture is malformed after its frame header"
                                     : malformed);
        const unsigned marker = b.At(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (IsRestartMarker(marker) || marker == 0x01) {  // no length follows
            at += 2;
            continue;
        }
        if (marker == 0xD9 && haveFrame) break;  // end of image: the decoder stops here
        if (!haveFrame && (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00))
            return Refused("JPEG picture has no frame header before its image data");
        if (marker == 0xD8 || marker == 0x00)
            return Refused("JPEG picture is malformed after its frame header");
        if (!b.Has(at + 2, 2)) {
            if (haveFrame) break;
            return Refused(cut);
        }
        const uint32_t length = b.BigEndian(at + 2, 2);
        if (length < 2)
            return Refused(haveFrame ? "JPEG picture has a malformed segment" : malformed);
        if (IsJpegFrameMarker(marker)) {
            if (haveFrame) return Refused("JPEG picture has a second frame header");
            if (length < 8 || !b.Has(at + 4, 6)) return Refused(cut);
            // A height of 0 would be given later, by a marker after the first scan.
            facts = Accepted(PictureFormat::Jpeg, b.BigEndian(at + 7, 2), b.BigEndian(at + 5, 2), 1,
                             limits);
            if (!facts.ok) return facts;
            if (std::string why = ReadJpegFrame(b, at, length, facts.jpeg); !why.empty())
                return Refused(why);
            haveFrame = true;
        }
        at += 2 + length;
        if (marker == 0xDA) {
            if (++facts.scans > limits.maxJpegScans)
                return Refused("JPEG picture has more than " + std::to_string(limits.maxJpegScans) +
                               " scans");
            if (!SkipCodedData(b, at)) break;
        }
    }
    const uint64_t takes = JpegDecodeBytes(facts.width, facts.height, facts.jpeg);
    if (takes > limits.maxJpegDecodeBytes)
        return Refused("JPEG picture is " + SizeText(facts.width, facts.height) + " (" +
                       JpegKind(facts.jpeg) + "): its decode would take " + std::to_string(takes) +
                       " bytes, more than the " + std::to_string(limits.maxJpegDecodeBytes) +
                       " allowed");
    return facts;
}

// Steps over a chain of data sub-blocks; false when it runs past the end.
bool SkipSubBlocks(const Bytes& b, size_t& at) {
    // On success `at` is left just behind the zero length byte that ends the chain, where the next
    // block starts.
    while (true) {
        if (!b.Has(at, 1)) return false;
        const unsigned length = b.At(at);
        ++at;
        if (length == 0) return true;
        if (!b.Has(at, length)) return false;
        at += length;
    }
}

size_t ColourTableBytes(unsigned packed) {
    // The top bit says a table is present, and the low three bits n give 2^(n+1) colours of three
    // bytes. 0x80 gives 6 bytes and 0x87 gives 768.
    return (packed & 0x80) ? 3u * (2u << (packed & 0x07)) : 0;
}

// Walks every block: each image has a size of its own, and the decoder allocates that.
PictureFacts CheckGif(const Bytes& b, const PictureLimits& limits) {
    const std::string cut = "GIF picture is cut short";
    if (!b.Has(6, 7)) return Refused(cut);
    const uint32_t screenW = b.LittleEndian16(6), screenH = b.LittleEndian16(8);
    if (screenW > limits.maxSide || screenH > limits.maxSide)
        return Refused("GIF picture's screen is " + SizeText(screenW, screenH) + ", larger than " +
                       SizeText(limits.maxSide, limits.maxSide));
    // The 6-byte signature and the 7-byte screen descriptor make 13; byte 10 describes the shared
    // colour table.
    size_t at = 13 + ColourTableBytes(b.At(10));
    uint32_t firstW = 0, firstH = 0;
    int frames = 0;
    // Bytes that run out between two blocks end the walk just as a trailer does; running out
    // inside a block is refused.
    while (b.Has(at, 1)) {
        const unsigned block = b.At(at);
        if (block == 0x3B) break;  // trailer
        if (block == 0x21) {       // extension: a label, then sub-blocks
            at += 2;
            if (!SkipSubBlocks(b, at)) return Refused(cut);
            continue;
        }
        if (block != 0x2C)
            return Refused("GIF picture is malformed (block " + std::to_string(block) + ")");
        if (!b.Has(at, 10)) return Refused(cut);
        const uint32_t w = b.LittleEndian16(at + 5), h = b.LittleEndian16(at + 7);
        ++frames;
        if (std::string problem = SizeProblem(w, h, limits); !problem.empty())
            return Refused("GIF image " + std::to_string(frames) + " " + problem);
        // Later images are checked against the limits too, but only the first one's size is
        // reported.
        if (frames == 1) firstW = w, firstH = h;
        at += 10 + ColourTableBytes(b.At(at + 9)) + 1;  // the descriptor, its colours, code size
        if (!SkipSubBlocks(b, at)) return Refused(cut);
    }
    if (frames == 0) return Refused("GIF picture holds no image");
    return Accepted(PictureFormat::Gif, firstW, firstH, frames, limits);
}

}  // namespace

const char* PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Png:
            return "PNG";
        case PictureFormat::Jpeg:
            return "JPEG";
        case PictureFormat::Gif:
            return "GIF";
    }
    return "?";
}

PictureFacts CheckPicture(const std::string& bytes, const PictureLimits& limits) {
    const Bytes b(bytes);
    if (b.Starts(kPngSignature, 8)) return CheckPng(b, limits);
    if (b.Starts("\xFF\xD8\xFF", 3)) return CheckJpeg(b, limits);
    if (b.Starts("GIF87a", 6) || b.Starts("GIF89a", 6)) return CheckGif(b, limits);
    return Refused("not a PNG, JPEG or GIF picture");
}

uint64_t JpegDecodeBytes(uint32_t width, uint32_t height, const JpegFrame& frame) {
    if (frame.components < 1 || frame.components > 4) return 0;
    // One component is coded block by block, whatever sampling it names.
    const bool single = frame.components == 1;
    unsigned maxH = 1, maxV = 1;
    for (int i = 0; i < frame.components && !single; ++i)
        maxH = std::max<unsigned>(maxH, frame.horizontal[i]),
        maxV = std::max<unsigned>(maxV, frame.vertical[i]);
    const uint64_t mcusAcross = (width + 8 * maxH - 1) / (8 * maxH);
    const uint64_t mcusDown = (height + 8 * maxV - 1) / (8 * maxV);
    uint64_t samples = 0;
    for (int i = 0; i < frame.components; ++i) {
        const unsigned h = single ? 1 : frame.horizontal[i], v = single ? 1 : frame.vertical[i];
        samples += mcusAcross * h * 8 * mcusDown * v * 8;
    }
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    const uint64_t output = pixels * (frame.components == 4 ? 4 : 3);
    const uint64_t coefficients = frame.progressive ? 2 * samples : 0;
    return samples + coefficients + output + pixels * 4;
}

PictureSize FitWithin(uint32_t width, uint32_t height, int maxWidth, int maxHeight) {
    if (width == 0 || height == 0) return {};
    const double w = width, h = height;
    // The tighter side sets the scale, and 1.0 prevents enlarging: 800 x 600 within 400 x 400
    // gives 0.5, so 400 x 300. Limits below 1 count as 1.
    const double scale = std::min({1.0, std::max(1, maxWidth) / w, std::max(1, maxHeight) / h});
    if (scale >= 1.0) return {static_cast<int>(width), static_cast<int>(height)};
    // Rounding can reach 0 on a very thin picture: 1000 x 1 within 100 x 100 has a height of 0.1,
    // which is raised to 1.
    return {std::max(1, static_cast<int>(std::lround(w * scale))),
            std::max(1, static_cast<int>(std::lround(h * scale)))};
}

}  // namespace mj
