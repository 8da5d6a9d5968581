/*
 * Holds the single shared settings object, created on first use.
 */
#include "platform/render/render_settings.h"

namespace eng {

RenderSettings& RenderSettings::Get() {
  static RenderSettings settings;
  return settings;
}

}  // namespace eng
