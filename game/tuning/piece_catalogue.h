// The piece catalogue's entries by name: the "pieces.<name>.*" tuning values, one entry a slot of
// TuningValues::pieces, named by the built-in table's keys. Depends on the tuning table.
#pragma once

#include <string>
#include <vector>

#include "game/tuning/tuning.h"

namespace game {

// The entry names, in slot order ("long", "strips", ...).
const std::vector<std::string>& PieceNames();
// The slot of the entry `name`, or -1.
int PieceSlot(const std::string& name);
// The slots that may be drawn on `day`: open on it (firstDay <= day) and of a positive weight,
// in slot order.
std::vector<int> PieceSlotsOpenOn(int day, const TuningValues& values = Tuning());

}  // namespace game
