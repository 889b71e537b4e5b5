/*
 * Finds which pixel patches of a kept picture must be drawn again. Two item lists are compared
 * into canvas rectangles, and one of two conversions turns these into whole pixels: one joins
 * whatever overlaps, the other joins only where a joint patch costs no more. Both return no value
 * when a rectangle is unusable or the limits are passed, while an empty list means that nothing
 * needs drawing. Two further steps edit a patch list in place, growing it around stretched items
 * or cutting a hidden area out. No state is kept between calls.
 */
#include "platform/sdl/ChangedAreas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mj {

namespace {
Rect Union(const Rect& a, const Rect& b) {
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelArea Union(const PixelArea& a, const PixelArea& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The whole pixels a canvas area touches, grown by the margin and cut to the bounds; false
// when it is no place at all.
bool ToPixels(const Rect& r, float scale, int margin, PixelArea bounds, PixelArea& out) {
    // A NaN would slip through the comparisons below and must not reach the integer casts, so it
    // is refused here, as is a negative size.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h) ||
        r.w < 0 || r.h < 0)
        return false;
    // Rounds outwards: with scale 1.5 and margin 1, x 10.2 and width 5 span 15.3 to 22.8, which
    // gives pixels 14 up to 24.
    float x0 = std::floor(r.x * scale) - static_cast<float>(margin);
    float y0 = std::floor(r.y * scale) - static_cast<float>(margin);
    float x1 = std::ceil((r.x + r.w) * scale) + static_cast<float>(margin);
    float y1 = std::ceil((r.y + r.h) * scale) + static_cast<float>(margin);
    // Cut to the bounds before turning into integers, so huge reaches cannot overflow.
    x0 = std::max(x0, static_cast<float>(bounds.x));
    y0 = std::max(y0, static_cast<float>(bounds.y));
    x1 = std::min(x1, static_cast<float>(bounds.x + bounds.w));
    y1 = std::min(y1, static_cast<float>(bounds.y + bounds.h));
    // Wholly outside the bounds is still a valid place, so the result is true with an empty area,
    // which callers drop by its size.
    if (x1 <= x0 || y1 <= y0) {
        out = {};
    } else {
        out = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
               static_cast<int>(y1 - y0)};
    }
    return true;
}
}  // namespace

std::vector<Rect> ChangedAreas::Of(const std::vector<SignatureComputer::WorldItem>& before,
                                   const std::vector<SignatureComputer::WorldItem>& now) {
    std::vector<Rect> out;
    size_t i = 0, j = 0;
    // Walks both lists in step, which relies on their being sorted by object. The end checks come
    // first in each condition, so neither list is read past its end.
    while (i < before.size() || j < now.size()) {
        if (j == now.size() || (i < before.size() && before[i].object < now[j].object)) {
            out.push_back(before[i++].bounds);  // gone
        } else if (i == before.size() || now[j].object < before[i].object) {
            out.push_back(now[j++].bounds);  // new
        } else {
            if (before[i].hash != now[j].hash) {
                // A small move is one patch; a jump (a tile dealt to another place) two,
                // not the box between them.
                const Rect &a = before[i].bounds, &b = now[j].bounds, both = Union(a, b);
                // A 10 by 10 item moved 2 sideways has a joint box of 120 against 200 for both, so
                // one patch; moved 30, the box is 400, so two.
                if (both.w * both.h <= a.w * a.h + b.w * b.h) {
                    out.push_back(both);
                } else {
                    out.push_back(a);
                    out.push_back(b);
                }
            }
            ++i, ++j;
        }
    }
    return out;
}

void ChangedAreas::HoldStretched(std::vector<PixelArea>& areas,
                                 const std::vector<SignatureComputer::WorldItem>& items,
                                 float scale, int margin, PixelArea bounds) {
    std::vector<PixelArea> stretched;
    for (const auto& item : items)
        if (PixelArea a;
            item.stretched && ToPixels(item.bounds, scale, margin, bounds, a) && a.Size() > 0)
            stretched.push_back(a);
    if (stretched.empty()) return;
    // Each growth may reach into another stretched item: until nothing grows.
    for (bool grown = true; grown;) {
        grown = false;
        for (PixelArea& a : areas)
            for (const PixelArea& s : stretched)
                if (a.Overlaps(s) && Union(a, s) != a) {
                    // Only a real change counts as growth; an area that already holds the item
                    // would otherwise keep the loop going forever.
                    a = Union(a, s);
                    grown = true;
                }
        // Merging makes boxes that may touch further stretched items, which is why another pass
        // follows.
        if (grown) Merge(areas);
    }
}

std::optional<std::vector<PixelArea>> ChangedAreas::SmallPatches(
    const std::vector<Rect>& canvasAreas, float scale, int margin, PixelArea bounds, float maxShare,
    size_t mostAreas, int64_t patchCost) {
    std::vector<PixelArea> areas;
    for (const Rect& r : canvasAreas) {
        PixelArea a;
        if (!ToPixels(r, scale, margin, bounds, a)) return std::nullopt;
        if (a.Size() > 0) areas.push_back(a);
    }
    // By their tops, so that the search for partners ends at the first that starts too far
    // below to be worth joining.
    std::sort(areas.begin(), areas.end(),
              [](const PixelArea& a, const PixelArea& b) { return a.y < b.y; });
    const int reach = patchCost > 0 ? kMostGapRows : 0;
    // A grown box may now be worth joining with one it was passed over for earlier, so passes
    // repeat until none joins.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < areas.size(); ++a)
            for (size_t b = a + 1; b < areas.size() && areas[b].y < areas[a].y + areas[a].h + reach;
                 ++b) {
                PixelArea both = Union(areas[a], areas[b]);
                // Two 10 by 10 areas side by side with a gap of 5 have a joint box of 250, so they
                // join once the patch cost is at least 50.
                if (both.Size() > areas[a].Size() + areas[b].Size() + patchCost) continue;
                // With no patch cost, areas that merely share an edge pass the size test but stay
                // apart.
                if (patchCost == 0 && !areas[a].Overlaps(areas[b])) continue;
                areas[a] = both;
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(b));
                merged = true;
                // The erase moved the next area into this place, so the index steps back to test
                // it too; b is at least 1 here.
                --b;
            }
        if (merged)
            std::sort(areas.begin(), areas.end(),
                      [](const PixelArea& a, const PixelArea& b) { return a.y < b.y; });
    }
    // Areas may still overlap, and shared pixels then count once for each patch, as they are
    // drawn.
    int64_t covered = 0;
    for (const PixelArea& a : areas) covered += a.Size();
    if (areas.size() > mostAreas ||
        static_cast<double>(covered) > maxShare * static_cast<double>(bounds.Size()))
        return std::nullopt;
    return areas;
}

void ChangedAreas::CutOut(std::vector<PixelArea>& areas, const PixelArea& hidden) {
    std::vector<PixelArea> out;
    for (const PixelArea& a : areas) {
        if (!a.Overlaps(hidden)) {
            out.push_back(a);
            continue;
        }
        const int top = std::max(a.y, hidden.y), bottom = std::min(a.y + a.h, hidden.y + hidden.h);
        // The upper and lower bands take the full width and the side bands only the rows between,
        // so no two overlap. Cutting 2 by 2 at (3, 4) from 10 by 10 at the origin leaves 40, 40, 6
        // and 10 pixels. An area wholly hidden leaves none.
        const PixelArea bands[4] = {
            {a.x, a.y, a.w, top - a.y},
            {a.x, bottom, a.w, a.y + a.h - bottom},
            {a.x, top, hidden.x - a.x, bottom - top},
            {hidden.x + hidden.w, top, a.x + a.w - hidden.x - hidden.w, bottom - top}};
        for (const PixelArea& b : bands)
            if (b.w > 0 && b.h > 0) out.push_back(b);
    }
    areas = std::move(out);
}

void ChangedAreas::Merge(std::vector<PixelArea>& areas) {
    // Until no two overlap: a pixel is then drawn once, and each patch is one clip.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < areas.size() && !merged; ++a)
            for (size_t b = a + 1; b < areas.size(); ++b)
                if (areas[a].Overlaps(areas[b])) {
                    // The larger box may reach areas already compared, so the search starts again
                    // from the first. Each merge removes one area, so this ends.
                    areas[a] = Union(areas[a], areas[b]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(b));
                    merged = true;
                    break;
                }
    }
}

std::optional<std::vector<PixelArea>> ChangedAreas::InPixels(const std::vector<Rect>& canvasAreas,
                                                             float scale, int margin,
                                                             PixelArea bounds, float maxShare,
                                                             size_t mostAreas) {
    std::vector<PixelArea> areas;
    for (const Rect& r : canvasAreas) {
        PixelArea a;
        if (!ToPixels(r, scale, margin, bounds, a)) return std::nullopt;  // not a place: all
        if (a.Size() > 0) areas.push_back(a);
    }
    // Must come before the sum, so that no pixel is counted twice against the share.
    Merge(areas);
    int64_t covered = 0;
    for (const PixelArea& a : areas) covered += a.Size();
    if (areas.size() > mostAreas ||
        static_cast<double>(covered) > maxShare * static_cast<double>(bounds.Size()))
        return std::nullopt;
    return areas;
}

}  // namespace mj
