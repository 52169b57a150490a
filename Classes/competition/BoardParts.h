#pragma once
// Pieces the two pre-run boards (the endless-run board and the ranking board) share: the honour
// rows of a ranking reply, the head and place of a list row, the raced stamp, the stamina point a
// start takes, the spinner, the refresh help box, the recharge and the pet picker's hit test.
#include <string>
#include <vector>

#include <json/json.h>

#include "engine/base/Types.h"

namespace engine {
class NineSliceSprite;
class Node;
}  // namespace engine

namespace boardParts {

// The rows of a ranking reply ("1011") numbered 1, 2, ... by "rank", malformed rows left out, the
// player's own row (rank 0, the reply's "score") appended when the list does not hold it. `best`
// gets the reply's "score".
std::vector<std::string> honourRows(const std::string& replyText, int& best);
// The head of a row (the player's own for the own-head mark) anchored middle-left at headAt, tag
// `index`, and its frame at frameAt, both at z 2.
void addRowHead(engine::Node* box, const Json::Value& row, int index, const engine::Vec2& headAt,
                const engine::Vec2& frameAt);
// The place of row `index` at (35, h/2 + 4): a crown, halo and medal for the first three, else the
// number.
void addRowPlace(engine::Node* box, int index);
// The dark cover and the won (1) or lost (2) stamp of a raced row.
void addRaceStamp(engine::Node* box, int result);
// Takes one stamina point: the regeneration clock starts when the bar was full, then the saved
// stamina goes down by one.
void spendTili();
// The modal spinner, where the boards show it.
void showSpinner();
// The help box of the arena list's refresh, on `parent`.
void showRefreshHelp(engine::Node* parent);
// The diamond recharge (30006) on the current scene.
void openRecharge();
// A nine-slice of the frame at the size (an empty one when the frame is missing).
engine::NineSliceSprite* nineSlice(const std::string& frame, const engine::Size& size);
// Adds the child to the parent with the anchor at the point (nothing when either is missing).
void addAt(engine::Node* parent, engine::Node* child, const engine::Vec2& at, int z = 0, int tag = -1,
           const engine::Vec2& anchor = engine::Vec2(0.5f, 0.5f));
// Whether a point in the plate's parent space lies on the pet picker's plate (anchored right).
bool onPicker(engine::NineSliceSprite* plate, const engine::Vec2& point);

}  // namespace boardParts
