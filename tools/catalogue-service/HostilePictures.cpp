#include "HostilePictures.h"

#include <zlib.h>

#include <vector>

namespace catalogue {

namespace {

void Little16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void Big32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// A GIF header with a 1x1 screen and a two-colour table (black, white).
std::string GifHead() {
    std::string gif = "GIF89a";
    Little16(gif, 1);
    Little16(gif, 1);
    gif += '\x80';  // a global colour table of two entries
    gif += '\0';
    gif += '\0';
    gif += std::string("\x00\x00\x00\xff\xff\xff", 6);
    return gif;
}

// One image at (0, 0) with two bytes of image data: a clear code, one pixel, the end code.
void GifImage(std::string& gif, uint16_t width, uint16_t height) {
    gif += '\x2C';
    Little16(gif, 0);
    Little16(gif, 0);
    Little16(gif, width);
    Little16(gif, height);
    gif += '\0';
    gif += '\x02';                              // minimum code size
    gif += std::string("\x02\x4C\x01\x00", 4);  // one sub-block of two bytes, then the end
}

void PngChunk(std::string& png, const char* type, const std::string& data) {
    Big32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    Big32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                           static_cast<uInt>(body.size()))));
}

}  // namespace

std::string GifBomb(uint16_t width, uint16_t height) {
    std::string gif = GifHead();
    GifImage(gif, width, height);
    gif += '\x3B';
    return gif;
}

std::string GifWithLateBigFrame(int frames, uint16_t width, uint16_t height) {
    std::string gif = GifHead();
    for (int i = 1; i < frames; ++i) GifImage(gif, 1, 1);
    GifImage(gif, width, height);
    gif += '\x3B';
    return gif;
}

std::string SvgInJpegClothing() {
    // Start of image, then a baseline frame header: 8 bits, 257 rows, 257 columns, 3 parts.
    std::string jpeg(
        "\xFF\xD8\xFF\xC0\x00\x11\x08\x01\x01\x01\x01\x03"
        "\x01\x22\x00\x02\x11\x01\x03\x11\x01",
        21);
    jpeg +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6000\" height=\"6000\">"
        "<rect width=\"6000\" height=\"6000\" fill=\"#c00\"/>"
        "<text x=\"100\" y=\"3000\" font-size=\"900\">not a photo</text></svg>";
    jpeg.resize(399, ' ');
    return jpeg;
}

std::string SolidPng(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    Big32(header, width);
    Big32(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlacing
    PngChunk(png, "IHDR", header);

    // The first row gives the colour once and repeats it ("Sub"); every later row is the
    // row above ("Up"): all zeros, which deflate to almost nothing.
    std::vector<unsigned char> first(1 + static_cast<size_t>(width) * 3, 0);
    first[0] = 1;
    first[1] = r, first[2] = g, first[3] = b;
    std::vector<unsigned char> later(first.size(), 0);
    later[0] = 2;
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::string compressed;
    std::vector<unsigned char> buffer(64 * 1024);
    for (uint32_t y = 0; y < height; ++y) {
        std::vector<unsigned char>& row = y == 0 ? first : later;
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            compressed.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    PngChunk(png, "IDAT", compressed);
    PngChunk(png, "IEND", "");
    return png;
}

}  // namespace catalogue
