#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Texture.h"
#include "platform/sdl/Raster.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace mj {

// A picture of the SDL backend. Its pixels are decoded on first use (so loading a scene
// reads only file headers), kept on the CPU for the shapes built from them, and uploaded
// to the renderer only when something draws the picture as it is; once uploaded, pixels
// that can be decoded or painted again are not kept.
class SdlTexture : public Texture {
  public:
    // Decodes (or paints) the picture into the raster given, whose memory it may reuse.
    using Decoder = std::function<void(Raster& into)>;
    // A reloadable decoder may run again after ReleasePixels (a file, a painter); others
    // run once.
    SdlTexture(std::string name, int width, int height, bool placeholder, Decoder decode,
               bool reloadable = false);
    ~SdlTexture() override;
    SdlTexture(const SdlTexture&) = delete;
    SdlTexture& operator=(const SdlTexture&) = delete;

    const Raster& Pixels();
    // The pixels for a use once, such as composing a shape from them: a picture that is
    // not kept and can be decoded again is decoded into `scratch` (in the memory it holds)
    // and left as it was; others as Pixels().
    const Raster& PixelsOnce(Raster& scratch);
    // Frees the CPU pixels of a reloadable picture; the next Pixels() makes them again.
    void ReleasePixels();
    // The picture as a renderer texture (made on first use, linear filtering).
    SDL_Texture* Gpu(SDL_Renderer* renderer);
    // Drops the renderer copy (the renderer is about to go).
    void ReleaseGpu();
    // The renderer is about to be destroyed with every texture it made: each picture
    // forgets its copy without freeing it, and uploads again to the next renderer.
    static void ForgetRendererCopies();

  private:
    Decoder _decode;
    Raster _pixels;
    bool _decoded = false;
    bool _reloadable = false;
    SDL_Texture* _gpu = nullptr;
    unsigned _gpuGeneration = 0;  // the renderer generation _gpu belongs to
};

// Makes a renderer texture from CPU pixels; null (and the SDL error) on failure. asTarget: one
// the renderer can draw into as well, and so read back.
SDL_Texture* UploadRaster(SDL_Renderer* renderer, const Raster& raster, bool asTarget = false);
// For a picture made only to be uploaded: puts its bytes into the textures' order in place
// (red and blue change places; alpha stays where it is), and uploads them as they are.
void ToTextureOrder(Raster& raster);
SDL_Texture* UploadInTextureOrder(SDL_Renderer* renderer, const Raster& raster,
                                  bool asTarget = false);

}  // namespace mj
