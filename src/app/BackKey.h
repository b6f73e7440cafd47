#pragma once
// The back key (Escape on the desktop), part of the composition root: it closes the topmost
// prompt, popup or screen the way that view's own close button would, and only on the main menu
// opens the quit prompt. Main thread only.

// Acts on the views open now; returns what it did ("" when nothing takes the key, as on a
// login choice, which has no way out but its choices).
const char* HandleBackKey();
