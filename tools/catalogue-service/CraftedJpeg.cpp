#include "CraftedJpeg.h"

#include <utility>

namespace catalogue {

namespace {

void Big16(std::string& out, uint16_t v) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
}

void JpegSegment(std::string& jpeg, unsigned char marker, const std::string& body) {
    jpeg += '\xFF';
    jpeg += static_cast<char>(marker);
    Big16(jpeg, static_cast<uint16_t>(body.size() + 2));
    jpeg += body;
}

// A Huffman table of one code, "0", for one symbol.
std::string OneCodeTable(unsigned char tableClass, unsigned char symbol) {
    std::string table(1, static_cast<char>(tableClass << 4));
    table += '\x01';
    table += std::string(15, '\0');
    table += static_cast<char>(symbol);
    return table;
}

// Entropy-coded bits, with the zero byte a coded 0xFF needs and ones to fill the last byte.
class CodedBits {
  public:
    void Put(uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            _byte = static_cast<unsigned char>((_byte << 1) | ((bits >> i) & 1));
            if (++_used == 8) Flush();
        }
    }
    void Zeros(uint64_t count) {
        while (_used != 0 && count > 0) Put(0, 1), --count;
        _out.append(static_cast<size_t>(count / 8), '\0');
        Put(0, static_cast<int>(count % 8));
    }
    std::string Take() {
        if (_used > 0) Put(0xFF, 8 - _used);
        return std::move(_out);
    }

  private:
    void Flush() {
        _out += static_cast<char>(_byte);
        if (_byte == 0xFF) _out += '\0';
        _byte = 0;
        _used = 0;
    }
    std::string _out;
    unsigned char _byte = 0;
    int _used = 0;
};

uint64_t Blocks(uint32_t pixels, int sampling, int maxSampling) {
    const uint64_t mcus = (pixels + 8u * maxSampling - 1) / (8u * maxSampling);
    return mcus * sampling;
}

}  // namespace

std::string CraftedJpeg(const JpegRecipe& r) {
    const int n = r.components;
    const int maxSampling = n == 1 ? 1 : r.sampling;
    std::string jpeg("\xFF\xD8", 2);
    std::string quant(1, '\0');
    quant.append(64, '\x01');
    JpegSegment(jpeg, 0xDB, quant);
    std::string frame(1, '\x08');
    Big16(frame, r.height);
    Big16(frame, r.width);
    frame += static_cast<char>(n);
    for (int i = 0; i < n; ++i) {
        const int s = i == 0 ? maxSampling : 1;
        frame += static_cast<char>(i + 1);
        frame += static_cast<char>((s << 4) | s);
        frame += '\0';
    }
    JpegSegment(jpeg, r.progressive ? 0xC2 : 0xC0, frame);
    JpegSegment(jpeg, 0xC4, OneCodeTable(0, 0x00));  // DC: no difference
    // AC: the end of the block; in a progressive scan the end of a run of 32767 blocks
    JpegSegment(jpeg, 0xC4, OneCodeTable(1, r.progressive ? 0xE0 : 0x00));

    // The first scan: all components, interleaved, a code or two per block.
    std::string scan(1, static_cast<char>(n));
    for (int i = 0; i < n; ++i) scan += static_cast<char>(i + 1), scan += '\0';
    scan += r.progressive ? std::string("\x00\x00\x00", 3) : std::string("\x00\x3F\x00", 3);
    JpegSegment(jpeg, 0xDA, scan);
    uint64_t mcus = Blocks(r.width, 1, maxSampling) * Blocks(r.height, 1, maxSampling);
    const uint64_t blocksPerMcu = static_cast<uint64_t>(maxSampling) * maxSampling + (n - 1);
    CodedBits first;
    first.Zeros(mcus * blocksPerMcu * (r.progressive ? 1 : 2));
    jpeg += first.Take();

    // The later scans: the first component alone, its AC values all skipped in long runs.
    const uint64_t firstBlocks =
        Blocks(r.width, maxSampling, maxSampling) * Blocks(r.height, maxSampling, maxSampling);
    CodedBits runs;
    for (uint64_t done = 0; done < firstBlocks; done += 32767) runs.Put(0x3FFF, 15);
    const std::string runBits = runs.Take();
    for (int i = 1; r.progressive && i < r.scans; ++i) {
        JpegSegment(jpeg, 0xDA, std::string("\x01\x01\x00\x01\x3F\x00", 6));
        jpeg += runBits;
    }
    jpeg += "\xFF\xD9";
    return jpeg;
}

}  // namespace catalogue
