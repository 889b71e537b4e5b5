#pragma once

#include "platform/PictureCheck.h"
#include "platform/sdl/DownloadedPictures.h"

namespace mj {

// The browser's downloaded pictures: checked as everywhere (CheckPicture), then decoded and
// shrunk to the kept size by the browser's own decoder (createImageBitmap) on a worker of
// the page, off its main thread; only the small result is read back into the game's memory.
// The result is picked up by a poll in a later frame, so no frame waits for a decode. Where
// the page can have no such worker, the pictures are decoded in the frame as before
// (DownloadedPictures), within the same bounds.
class BrowserPictures : public DownloadedPictureDecoder {
  public:
    BrowserPictures(MakeTexture make, PictureLimits limits = {});

    std::unique_ptr<PictureDecode> Decode(std::string bytes, const std::string& name,
                                          PictureFit fit) override;
    DownloadedPictureStats Stats() const override;

  private:
    friend class BrowserPictureDecode;
    TexturePtr Finish(const std::string& name, Raster pixels, uint64_t decodedPixels);

    MakeTexture _make;
    const PictureLimits _limits;
    DownloadedPictures _inFrame;  // where the browser cannot decode by itself
    DownloadedPictureStats _stats;
};

}  // namespace mj
