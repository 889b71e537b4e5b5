// libFuzzer target: any bytes as a downloaded picture. The check must never crash, read past
// the bytes or pass a picture larger than the limits, and what it passes must be what the
// bytes' signature says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/PictureCheck.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckWithin(const std::string& bytes, const mj::PictureLimits& limits) {
    const mj::PictureFacts facts = mj::CheckPicture(bytes, limits);
    if (!facts.ok) {
        Check(!facts.error.empty());
        return;
    }
    Check(facts.width > 0 && facts.height > 0);
    Check(facts.width <= limits.maxSide && facts.height <= limits.maxSide);
    Check(static_cast<uint64_t>(facts.width) * facts.height <= limits.maxPixels);
    Check(facts.frames >= 1);
    const unsigned char first = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
    switch (facts.format) {
        case mj::PictureFormat::Png:
            Check(first == 0x89);
            break;
        case mj::PictureFormat::Jpeg:
            Check(first == 0xFF);
            break;
        case mj::PictureFormat::Gif:
            Check(first == 'G');
            break;
    }
    const mj::PictureSize kept = mj::FitWithin(facts.width, facts.height, 160, 90);
    Check(kept.width >= 1 && kept.width <= 160 && kept.height >= 1 && kept.height <= 90);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckWithin(bytes, {});
    CheckWithin(bytes, {64, 1024});  // small limits reach the refusals with small inputs
    return 0;
}
