#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "platform/Math.h"
#include "platform/Ui.h"
#include "platform/sdl/Raster.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace mj {

class GameObject;
class SpriteRenderer;
class SdlTexture;

// Draws tiles as 2.5D blocks: the face on an ivory block whose edge shows to the lower
// right (the way each floor is shifted), a jade back, and a shadow that grows with the
// tile's height, so a stack reads at a glance; lower floors lie a little in the shade.
// Each face's block and each height's shadow are composed once per size on the CPU and
// then only copied. The highlight clips frame the face and never cover it: "Selected" an
// orange frame, "Hover" a pulsing blue glow (a hint) or, in its quiet style, a green frame
// (every free tile at once), "Wrong" a red frame and a shake.
class TilePainter {
  public:
    // The frame of a blocked tile that was touched ("Wrong"): a magenta that stands apart
    // from every colour of the faces' borders (red flowers, blue seasons, ivory), so that
    // it shows on each of them.
    static constexpr Color kWrongFrame{0.80f, 0.10f, 0.90f, 1};

    explicit TilePainter(SDL_Renderer* renderer);
    // A rectangle in pixels (of a picture, or of the window).
    struct Area {
        int x = 0, y = 0, w = 0, h = 0;
        bool Empty() const { return w <= 0 || h <= 0; }
    };
    ~TilePainter();
    TilePainter(const TilePainter&) = delete;
    TilePainter& operator=(const TilePainter&) = delete;

    // Face centre at `centre` (drawable pixels); edge: the block's thickness in scene units
    // (down and to the right on screen); height: floors above the table.
    struct Placement {
        Vector2 centre;
        float scale = 1;  // pixels per scene unit
        Vector2 edge;
        float angle = 0;  // degrees
        float height = 0;
        // The table is seen turned a quarter: the block lies across (its face as long as the
        // tile is deep, as high as it is wide), its picture upright on it.
        bool turned = false;
    };
    // The block with its shadow, and a blocked tile's "Wrong".
    void Draw(const GameObject& object, const SpriteRenderer& sprite, const Placement& at);
    // The same in two steps, so that a caller drawing many tiles can leave out of each what
    // the tiles drawn after it cover: what a tile's drawing takes (false: nothing to draw) ...
    struct Prepared;
    bool Prepare(const GameObject& object, const SpriteRenderer& sprite, const Placement& at,
                 Prepared& out);
    // ... and drawing it, without the parts of the window in `hidden` (window pixels that
    // opaque copies cover after it) and outside `clip` (where the renderer's clip is set).
    void Draw(const Prepared& tile, const std::vector<Area>& hidden, const Area& clip);
    // The frames of a tile (the selection, "Hover", a blocked tile's "Wrong"), drawn after
    // every block so that no neighbour covers a part of them.
    void DrawHighlight(const GameObject& object, const SpriteRenderer& sprite, const Placement& at);
    // Forgets every cached picture (the size changed).
    void Clear();
    // Whether the software renderer's shortcuts are taken (shades made from the block's
    // pixels, opaque parts copied plainly, covered parts left out); off, every piece is
    // made and blended as other renderers do. The pictures made so far are forgotten.
    void UseShortcuts(bool on);

    // How far, in scene units, a tile's drawing reaches past its face and edge at a height
    // (shadow, glow, shake): for working out which part of the table a change touches.
    static float Reach(float height);
    // The same on each side, for an unturned tile: its shadow falls to the lower right, and
    // only a highlighted tile (a frame, a glow, a shake) reaches as far all round.
    struct Margins {
        float left, top, right, bottom;
    };
    static Margins ReachAround(float height, bool highlighted);
    // How far a tile's shadow falls at a height, to the right (y: downwards), in scene units.
    static Vector2 ShadowOffset(int level);

  private:
    struct Geometry {
        int faceW, faceH, edgeX, edgeY;
        bool turned = false;
        bool operator<(const Geometry& o) const {
            return std::tie(faceW, faceH, edgeX, edgeY, turned) <
                   std::tie(o.faceW, o.faceH, o.edgeX, o.edgeY, o.turned);
        }
    };
    // A picture placed relative to the face's upper left corner.
    struct Piece {
        SDL_Texture* texture = nullptr;
        int x = 0, y = 0, w = 0, h = 0;
        uint8_t shade = 255;  // the grey the picture is already copied through
        Area core;            // a part where every pixel is opaque (none for most pictures)
    };
    struct Frames {
        Piece ring;  // a frame just outside the face
        Piece glow;  // a soft halo around it
    };
    Geometry GeometryFor(const SpriteRenderer& sprite, const Placement& at) const;
    // Pixels per scene unit, and the corners' radius, at a block's size.
    static float UnitOf(const Geometry& g);
    static float Radius(const Geometry& g);
    // The block without its picture and rim, on the CPU.
    const Raster& Body(const Geometry& g);
    // shade: a shade (0-255) of the block to make at once with it, from the same pixels.
    const Piece& Block(SdlTexture* face, const Geometry& g, uint8_t shade = 255);
    // The block darkened to `shade` (0-255), made with the renderer once; the plain block
    // when the renderer cannot draw into textures.
    const Piece& ShadedBlock(SdlTexture* face, const Geometry& g, uint8_t shade);
    const Piece& Shadow(const Geometry& g, int level);
    const Frames& FramesFor(const Geometry& g);

  public:
    struct Prepared {
        const Piece* shadow = nullptr;
        const Piece* block = nullptr;
        const Frames* wrong = nullptr;  // a blocked tile's "Wrong" frame, while it shows
        Color tint{1, 1, 1, 1};         // the block's
        float alpha = 1;
        float angle = 0;
        Vector2 face, pivot;
        // Where the block covers the window opaquely (empty when it does not): what drawn
        // earlier lies below it need not be drawn there.
        Area core;
        // All the window pixels the tile's drawing reaches.
        Area extent;
    };

  private:
    // hidden: parts of the window (pixels) that opaque copies cover after this one, left
    // out of it; clip: where the renderer draws (none: everywhere).
    void Copy(const Piece& p, Vector2 face, Color c, float angle, Vector2 pivot,
              const std::vector<Area>* hidden = nullptr, const Area* clip = nullptr);
    // The parts of `to` (window pixels) inside `clip` and outside every hole, copied from the
    // same parts of t (a few holes at most: past that the rest are drawn under).
    void CopyExcept(SDL_Texture* t, const Area& to, const Area* holes, size_t holeCount,
                    const Area* clip);
    // Those parts, into _pieces.
    void CutAround(const Area& to, const Area* holes, size_t holeCount, const Area* clip);
    // Whether a copy of p through c is blended here rather than by the renderer: an unturned
    // copy through a colour, on the software renderer, into a kept picture.
    bool BlendsOnCpu(const Piece& p, Color c, float angle) const;
    // Blends _pieces of p placed at `to` through c into the render target; false, with
    // nothing drawn, when p's pixels cannot be had.
    bool BlendPiecesOnCpu(const Piece& p, const Area& to, Color c);
    // p's pixels into _pieceSource.
    bool ReadPiece(const Piece& p);
    // Where a piece's opaque core lands when copied at `face` unturned and uncoloured;
    // empty when it would not cover what lies below it.
    Area CoreOnScreen(const Piece& p, Vector2 face, Color c, float angle) const;
    static Area Placed(const Piece& p, Vector2 face);
    static void Destroy(Piece& p);

    SDL_Renderer* _renderer;
    // The renderer blends on the CPU: opaque parts are copied without blending, what an
    // opaque part covers is not drawn under it, and copies through a colour are blended
    // here (the pieces are made as render targets, so that their pixels can be read back).
    bool _cpuBlending = false;
    bool _softwareRenderer = false;
    Raster _faceScratch;   // a face's pixels while its block is composed, reused for the next
    Raster _blockScratch;  // and the block being composed
    // Scratch of the copies that leave parts out.
    std::vector<Area> _pieces, _cut, _holes, _shadowHoles;
    // A piece's pixels and the target's under it, while one is blended on the CPU.
    std::vector<uint32_t> _pieceSource, _pieceTarget;
    std::map<std::pair<SdlTexture*, Geometry>, Piece> _blocks;
    std::map<std::pair<Geometry, int>, Piece> _shadows;
    std::map<Geometry, Frames> _frames;
    std::map<Geometry, Raster> _bodies;
    std::map<std::tuple<SdlTexture*, Geometry, uint8_t>, Piece> _shaded;
};

}  // namespace mj
