#pragma once
// The ui layer's keys and mouse events as the graph cursor input reads them.

#include "graph/cursor_input.h"
#include "platform/ui/window.h"

namespace graph {

// The named key of a pressed virtual key; None for a key the graph
// windows read only through the held-key poll.
GraphKey pressed_graph_key(int vk);
PointerEvent pointer_event(const ui::MouseEvent& e);

}  // namespace graph
