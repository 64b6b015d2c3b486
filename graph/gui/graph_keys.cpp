/*
 * Translates the ui layer's virtual keys and mouse events into the types of the graph cursor
 * input; digits and plus keys of the main block and the number pad come out alike, and an
 * unmatched key gives None.
 */
#include "graph/gui/graph_keys.h"

#include "platform/ui/keys.h"

namespace graph {

namespace {

// pointer_event copies button and flags unchanged and casts the kind, so the numbers on both sides
// must agree; a mismatch here stops the build.
static_assert(PointerEvent::kLeft == ui::kMouseLeft && PointerEvent::kRight == ui::kMouseRight &&
              PointerEvent::kMiddle == ui::kMouseMiddle);
static_assert(static_cast<int>(PointerEvent::Wheel) == static_cast<int>(ui::MouseEvent::Wheel) &&
              static_cast<int>(PointerEvent::Move) == static_cast<int>(ui::MouseEvent::Move));

// The '+' character some keyboards send for the plus key.
constexpr int kPlusCharacter = '+';

}  // namespace

GraphKey pressed_graph_key(int vk) {
    // Relies on Digit0 to Digit9 being consecutive: '7' becomes Digit0 + 7, as does VK_NUMPAD0 + 7
    // below.
    if (vk >= '0' && vk <= '9')
        return static_cast<GraphKey>(static_cast<int>(GraphKey::Digit0) + vk - '0');
    if (vk >= ui::VK_NUMPAD0 && vk <= ui::VK_NUMPAD0 + 9)
        return static_cast<GraphKey>(static_cast<int>(GraphKey::Digit0) + vk - ui::VK_NUMPAD0);
    switch (vk) {
        case ui::VK_PRIOR:
            return GraphKey::PageUp;
        case ui::VK_UP:
            return GraphKey::Up;
        case ui::VK_DOWN:
            return GraphKey::Down;
        case kPlusCharacter:
        case ui::VK_ADD:
        case ui::VK_OEM_PLUS:
            return GraphKey::Plus;
        default:
            return GraphKey::None;
    }
}

PointerEvent pointer_event(const ui::MouseEvent& e) {
    PointerEvent p;
    p.kind = static_cast<PointerEvent::Kind>(e.kind);
    p.button = e.button;
    p.flags = e.flags;
    p.x = e.pos.x;
    p.y = e.pos.y;
    p.wheel_delta = e.wheel_delta;
    return p;
}

}  // namespace graph
