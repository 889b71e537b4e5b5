#pragma once

#include "platform/Component.h"
#include "platform/Texture.h"
#include "platform/Ui.h"

namespace mj {

// The camera that shows the table. Scene space has y up: x and z span the table and y is
// the height. The view is 2.5D: looking down on the table, each unit of height shifts a
// thing up and to the left on the canvas, so stacks read at a glance.
class Camera : public ComponentBase<Camera> {
  public:
    Vector2 canvasOrigin{640, 384};       // where scene (0, 0, 0) appears on the canvas
    Vector2 heightShift{-0.55f, -0.65f};  // shift per scene unit of height, in scene units
    float zoom = 1;                       // canvas units per scene unit
    float aspect = 16.0f / 9.0f;
    bool blur = false;  // the camera blur effect, on while a window covers the table
    // The table seen turned a quarter clockwise (an upright screen): its right side (+x)
    // towards the bottom of the canvas, its far side (+z) to the right. Heights still shift
    // things up and to the left on the canvas, so stacks read the same either way.
    bool quarterTurn = false;

    // Where a point of the scene lies from canvasOrigin, in canvas units at zoom 1.
    Vector2 PlaneOffset(Vector3 p) const { return PlaneOffset(p, quarterTurn, heightShift); }
    static Vector2 PlaneOffset(Vector3 p, bool turned, Vector2 shift) {
        Vector2 plane = turned ? Vector2{p.z, p.x} : Vector2{p.x, -p.z};
        return {plane.x + p.y * shift.x, plane.y + p.y * shift.y};
    }
    Vector2 WorldToCanvas(Vector3 p) const { return canvasOrigin + PlaneOffset(p) * zoom; }
    // What a rectangle of the table `size` long along x and z covers on the canvas.
    Vector2 FootprintOnCanvas(Vector2 size) const {
        return (quarterTurn ? Vector2{size.y, size.x} : size) * zoom;
    }
};

// Draws a picture at its object's scene position, centred; size in scene units along x
// and z. A block sprite is drawn as a tile: the face on a block with an edge and a shadow
// that grows with its height.
class SpriteRenderer : public ComponentBase<SpriteRenderer> {
  public:
    TexturePtr sprite;
    Vector2 size{60, 76};
    bool block = false;
    Color tint;
    float alpha = 1;
    // The player's selection: a block drawn with the selection frame, whatever clip its
    // animation plays.
    bool selected = false;
};

// The area of an object that takes touches, centred on its scene position (x and z). A
// disabled collider takes none: touches go to what lies under it.
class BoxCollider : public ComponentBase<BoxCollider> {
  public:
    Vector2 size{60, 76};
    bool enabled = true;
};

}  // namespace mj
