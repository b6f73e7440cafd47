#pragma once
// Small node helpers the shell screens share: tolerate a node the template lacks (it is logged
// once when the view binds it), so a drifted template costs a missing text, not a crash.
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/Ui.h"

class ShellUi {
  public:
    static void SetText(Node* n, const std::string& text) {
        if (!n) return;
        if (Text* t = n->Get<Text>()) t->text = text;
    }
    static std::string GetText(Node* n) {
        Text* t = n ? n->Get<Text>() : nullptr;
        return t ? t->text : std::string();
    }
    static void SetShown(Node* n, bool shown) {
        if (n) n->SetActive(shown);
    }
    static Image* ImageOf(Node* n) { return n ? n->Get<Image>() : nullptr; }
    // Replaces every handler of the button with `fn` (none when fn is empty).
    static void Rebind(Node* n, std::function<void()> fn) {
        Button* b = n ? n->Get<Button>() : nullptr;
        if (!b) return;
        b->RemoveAllListeners();
        if (fn) b->AddListener(std::move(fn));
    }
    static void SetInteractable(Node* n, bool on) {
        if (Button* b = n ? n->Get<Button>() : nullptr) b->interactable = on;
    }
    // A button label by text id; a missing row leaves the template's label (no miss logged).
    static void SetLabel(Node* n, std::int32_t textId);
    // The interface click "audiobtn".
    static void ClickSound();
};
