/*
 * Stands in for textures, downloaded pictures and sound without drawing or playing anything.
 * Texture sizes come from the first bytes of a PNG file, and downloaded bytes are checked and
 * given the size they would be kept at. Audio only records which sources were started and not yet
 * stopped.
 */
#include "platform/headless/HeadlessServices.h"

#include <algorithm>
#include <fstream>

#include "platform/Log.h"
#include "platform/PictureCheck.h"

namespace mj {

namespace {
// Reads width and height from a PNG file's header; false when it is not a PNG.
bool PngSize(const std::string& bytes, int& w, int& h) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes cover the 8-byte signature, the first chunk's length and type (4 each), then width
    // at 16 and height at 20.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0) return false;
    auto be32 = [&](size_t at) {
        // Big-endian: 00 00 02 80 gives 2 * 256 + 128 = 640. The unsigned char cast keeps bytes
        // from 0x80 up from being sign-extended where char is signed.
        return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
    };
    w = static_cast<int>(be32(16));
    h = static_cast<int>(be32(20));
    return w > 0 && h > 0 && w < 65536 && h < 65536;
}

std::string ReadHead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(32, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cut to what was really read, so a missing file gives an empty string and fails the size
    // check in PngSize.
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}
}  // namespace

TexturePtr HeadlessResources::LoadTexture(const std::string& name) {
    auto it = _cache.find(name);
    if (it != _cache.end()) return it->second;
    int w = 0, h = 0;
    TexturePtr texture;
    if (PngSize(ReadHead(_assetDir + "/" + name + ".png"), w, h)) {
        texture = std::make_shared<Texture>(name, w, h);
    } else {
        if (_reportMissing)
            _log.Error("Missing texture: " + _log.Outside(_assetDir + "/" + name + ".png"));
        texture = std::make_shared<Texture>(name, 128, 160, true);
    }
    // Placeholders are cached too, so a missing name is logged at most once, and a file added
    // later is not picked up here, though TextureExists reads the disk on each call.
    _cache[name] = texture;
    return texture;
}

bool HeadlessResources::TextureExists(const std::string& name) {
    int w = 0, h = 0;
    return PngSize(ReadHead(_assetDir + "/" + name + ".png"), w, h);
}

AudioClipPtr HeadlessResources::LoadAudio(const std::string& name) {
    return std::make_shared<AudioClip>(name, 1.0f);
}

namespace {
class CheckedPicture : public PictureDecode {
  public:
    CheckedPicture(TexturePtr picture, std::string error)
        : _picture(std::move(picture)), _error(std::move(error)) {}
    // The result is fixed at construction, so there is nothing to wait for.
    bool Poll() override { return true; }
    const TexturePtr& Picture() const override { return _picture; }
    const std::string& Error() const override { return _error; }

  private:
    TexturePtr _picture;
    std::string _error;
};
}  // namespace

std::unique_ptr<PictureDecode> HeadlessResources::DecodeDownloaded(std::string bytes,
                                                                   const std::string& name,
                                                                   PictureFit fit) {
    const PictureFacts facts = CheckPicture(bytes);
    if (!facts.ok) {
        ++_pictureStats.refused;
        return std::make_unique<CheckedPicture>(PlaceholderPicture(name), facts.error);
    }
    const PictureSize kept = FitWithin(facts.width, facts.height, fit.maxWidth, fit.maxHeight);
    ++_pictureStats.decoded;
    // Widened before multiplying, so the product is not limited to 32 bits.
    _pictureStats.keptPixels += static_cast<uint64_t>(kept.width) * kept.height;
    return std::make_unique<CheckedPicture>(
        std::make_shared<Texture>(name, kept.width, kept.height), std::string());
}

void HeadlessAudio::Play(AudioSource& source) {
    played.push_back({source.clip ? source.clip->Name() : std::string(), source.mute()});
    // A repeated Play adds another entry to played, but the source is listed here once.
    if (std::find(_playing.begin(), _playing.end(), &source) == _playing.end())
        _playing.push_back(&source);
}

void HeadlessAudio::Stop(AudioSource& source) {
    _playing.erase(std::remove(_playing.begin(), _playing.end(), &source), _playing.end());
}

bool HeadlessAudio::IsPlaying(const AudioSource& source) const {
    return std::find(_playing.begin(), _playing.end(), &source) != _playing.end();
}

}  // namespace mj
