// The razor shop's overlay as scene data: the start screen's shop button (a round button with a
// razor on it, top right under the balance), and the shop: a dimmed backdrop that catches every
// touch, a card with the title and the balance, one card per razor skin (a drawing of the razor
// in the skin's colours, its name, its price) and the done button. Both start inactive; the
// RazorShop shows the button from the shop's first day. Depends on platform/ui, RazorShop and
// the razor looks.
#pragma once

namespace eng {
class Scene;
class Transform;
}  // namespace eng

namespace game {

class CollectionStore;
class RazorShop;

RazorShop* CreateRazorShop(eng::Scene& scene, eng::Transform& canvas, CollectionStore& store);

}  // namespace game
