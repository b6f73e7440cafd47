#pragma once
// Node helpers every screen shares. Each tolerates a missing node or component (the view logs a
// node the template lacks once, when it binds it), so a drifted template costs a missing text or
// a dead button, not a crash. Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Node.h"
#include "engine/Ui.h"

class Player;

namespace ViewHelpers {

// Sets the label's text; nothing when the node or its Text is missing.
void SetText(Node* label, const std::string& text);
// The label's text; empty when the node or its Text is missing.
std::string GetText(Node* label);
// Shows or hides the node; nothing when it is missing.
void Show(Node* node, bool on);
// The node's Image, or null.
Image* ImageOf(Node* node);
// Moves the node's slider to `value` without notifying its listeners.
void SetSlider(Node* slider, float value);
// Sets how much of the node's Image is filled (0..1).
void SetFill(Node* node, float amount);
// Adds `fn` to the node's button; nothing when the node has no Button.
void OnClick(Node* button, std::function<void()> fn);
// Replaces every handler of the node's button with `fn` (none when fn is empty).
void Rebind(Node* button, std::function<void()> fn);
// Makes the node's button respond or not.
void SetInteractable(Node* button, bool on);
// LoadUtils::SetImage into the node's Image (a missing picture keeps the old one); nothing when
// the node has no Image.
void SetImage(Node* node, const std::string& name, std::string_view folder);
// Sets the caption child a labelled button carries ("btn_back" -> "txt_back_label"). An empty
// text (a row the table lacks) leaves the template's caption.
void SetCaption(Node* button, const std::string& text);
// The interface click sound "audiobtn".
void ClickSound();
// The local player.
Player& LocalPlayer();

// Stacks `rows` from the top of the list `content`, `gap` units apart, and grows the content to
// hold them (at least its parent's height) with its top at the top of the visible area.
void StackRows(Node* content, const std::vector<Node*>& rows, float gap = 10);
// Where a list content rests when scrolled to its top: its top edge at its parent's top edge.
float RestingY(const Node* content);

}  // namespace ViewHelpers
