/*
 * Finds, adds and removes property entries by linear search, keeping at most one entry per id.
 */
#include "platform/render/property_sheet.h"

namespace eng {

// The returned reference holds only until the next insertion or removal, which may move the
// entries.
Property& PropertySheet::Slot(int id, PropertyType type) {
  for (auto& p : props_)
    if (p.id == id) {
      if (p.type != type) {
        p = Property();
        p.id = id;
        p.type = type;
      }
      return p;
    }
  Property& p = props_.emplace_back();
  p.id = id;
  p.type = type;
  return p;
}

void PropertySheet::Remove(int id) {
  for (size_t i = 0; i < props_.size(); ++i)
    if (props_[i].id == id) {
      props_.erase(props_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

}  // namespace eng
