#pragma once

#include <cstdint>
#include <string>

namespace mj {

class Engine;
class GameObject;

// What stands in for a touch when a player reaches the game through something other than
// the picture (a page element a screen reader or the keyboard works): a press of a control
// by name, or of a tile by id, given as a tap at its middle in the next frame, so that it
// goes the way a finger's would. Each refuses what a finger could not reach now.

// A touch at the control's middle reaches it: it is on the canvas, and no window or ad
// lies in front of it there.
bool ControlReachable(const Engine& engine, const GameObject& control);
// A touch at the tile's middle reaches that tile (no window in front, no tile over it).
bool TileReachable(const Engine& engine, int32_t tileId);
// Taps the shown, reachable control (a button or a switch) of that name.
bool PressControl(Engine& engine, const std::string& name);
// Taps the tile of that id where it lies on the table, when a touch there reaches it.
bool TouchTile(Engine& engine, int32_t tileId);

// Changes whenever what those stand-ins show may have changed (controls and their places,
// windows, the table's tiles and counts, the lines a screen reader reads out), and not with
// the clock: a page can keep its elements in step without asking for the whole screen in
// every frame.
uint64_t ScreenAccessKey(Engine& engine);

}  // namespace mj
