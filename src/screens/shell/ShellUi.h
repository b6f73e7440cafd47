#pragma once
// The shell screens' own label helper; the node helpers every screen shares are in
// ui/framework/ViewHelpers.h. Main thread only.
#include <cstdint>

#include "engine/Node.h"

class ShellUi {
  public:
    // A label by text id; a missing row leaves the template's label (no miss logged).
    static void SetLabel(Node* n, std::int32_t textId);
};
