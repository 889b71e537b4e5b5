#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Math.h"
#include "platform/sdl/FrameSignature.h"

namespace mj {

// A rectangle of whole pixels.
struct PixelArea {
    int x = 0, y = 0, w = 0, h = 0;
    int64_t Size() const { return static_cast<int64_t>(w) * h; }
    bool Overlaps(const PixelArea& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    bool Holds(const PixelArea& o) const {
        return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
    }
    bool operator==(const PixelArea&) const = default;
};

// Where a kept picture of the scene has to be drawn again: the parts of it that changed
// between two lists of items (sorted by object), so that a frame in which two tiles moved
// far apart redraws two small patches and not the whole table between them.
class ChangedAreas {
  public:
    static constexpr size_t kMostAreas = 48;
    // The reach of every item that changed (before and after: one area for a small move,
    // two for a jump), came or went, in canvas units. Empty when nothing differs.
    static std::vector<Rect> Of(const std::vector<SignatureComputer::WorldItem>& before,
                                const std::vector<SignatureComputer::WorldItem>& now);
    // The areas in whole pixels (scale: pixels per canvas unit; grown by `margin` pixels for
    // smooth edges), cut to `bounds`, overlapping ones merged into one. None when together
    // they cover more than `maxShare` of the bounds or are more than `mostAreas`: then the
    // whole picture is drawn again.
    static std::optional<std::vector<PixelArea>> InPixels(const std::vector<Rect>& canvasAreas,
                                                          float scale, int margin, PixelArea bounds,
                                                          float maxShare,
                                                          size_t mostAreas = kMostAreas);
    // Many small areas (sparks) in whole pixels, cut to `bounds`: two are drawn as one only
    // where that costs no more than drawing both, a patch's own work (its clip, copies and
    // transfer, whatever its size) counted as `patchCost` pixels; so a ring of sparks
    // stays a ring of patches and does not become the box around it, while close
    // neighbours share one. They may overlap. None when they cover more than `maxShare` of
    // the bounds or are more than `mostAreas`.
    static std::optional<std::vector<PixelArea>> SmallPatches(const std::vector<Rect>& canvasAreas,
                                                              float scale, int margin,
                                                              PixelArea bounds, float maxShare,
                                                              size_t mostAreas, int64_t patchCost);
    // How far apart, in rows, two patches may start and still be joined.
    static constexpr int kMostGapRows = 16;
    // Grows every area that reaches into a stretched item to hold all of it (see
    // WorldItem::stretched), then merges them.
    static void HoldStretched(std::vector<PixelArea>& areas,
                              const std::vector<SignatureComputer::WorldItem>& items, float scale,
                              int margin, PixelArea bounds);
    // Leaves `hidden` out of every area: one that crosses it keeps the bands of it above,
    // below, left and right of it.
    static void CutOut(std::vector<PixelArea>& areas, const PixelArea& hidden);
    // Merges overlapping areas until none overlap.
    static void Merge(std::vector<PixelArea>& areas);
};

}  // namespace mj
