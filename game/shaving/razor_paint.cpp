/*
 * Writes a look's colours into whichever of the five materials are set; the handle's texture is
 * handed over on each call, null included.
 */
#include "game/shaving/razor_paint.h"

#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace game {

void RazorPaint::Apply(const RazorLook& look) {
  if (handle) {
    handle->SetColor(look.handle);
    handle->SetTexture("_MainTex", look.handlePattern);
  }
  if (grip) grip->SetColor(look.grip);
  if (head) head->SetColor(look.head);
  if (strip) strip->SetColor(look.strip);
  if (foam) foam->SetColor(look.foam);
}

}  // namespace game
