#pragma once

#include <map>
#include <tuple>

#include "platform/Math.h"
#include "platform/Ui.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace mj {

class GameObject;
class SpriteRenderer;
class SdlTexture;

// Draws tiles as 2.5D blocks: the face on an ivory block whose edge shows to the lower
// right (the way each floor is shifted), a jade back and a soft shadow. Each face's block
// is composed once per screen scale on the CPU and then only copied; the highlight clips
// ("Hover", "Selected", "Wrong") are drawn over it from shared white shapes.
class TilePainter {
  public:
    explicit TilePainter(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~TilePainter();
    TilePainter(const TilePainter&) = delete;
    TilePainter& operator=(const TilePainter&) = delete;

    // Face centre at `centre` (drawable pixels); edge: the block's thickness on screen in
    // canvas units (down and to the right).
    struct Placement {
        Vector2 centre;
        float scale = 1;  // pixels per canvas unit
        Vector2 edge;
        float angle = 0;  // degrees
    };
    void Draw(const GameObject& object, const SpriteRenderer& sprite, const Placement& at);
    // Forgets every cached block (the scale changed).
    void Clear();

  private:
    struct Geometry {
        int faceW, faceH, edgeX, edgeY, pad;
        bool operator<(const Geometry& o) const {
            return std::tie(faceW, faceH, edgeX, edgeY, pad) <
                   std::tie(o.faceW, o.faceH, o.edgeX, o.edgeY, o.pad);
        }
    };
    struct Shapes {
        SDL_Texture* faceMask = nullptr;
        SDL_Texture* ring = nullptr;
        SDL_Texture* glow = nullptr;
    };
    SDL_Texture* Block(SdlTexture* face, const Geometry& g);
    const Shapes& ShapesFor(const Geometry& g);
    void DrawHighlights(const GameObject& object, const Geometry& g, float x, float y, float alpha,
                        float angle);
    void Copy(SDL_Texture* t, float x, float y, int w, int h, Color c, float angle, Vector2 pivot);

    SDL_Renderer* _renderer;
    std::map<std::pair<SdlTexture*, Geometry>, SDL_Texture*> _blocks;
    std::map<Geometry, Shapes> _shapes;
};

}  // namespace mj
