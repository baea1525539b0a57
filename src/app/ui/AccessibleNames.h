#pragma once

// Gives every control of the program's windows an accessible name (what a screen reader says
// and what outside tools look for): the main window's picture buttons and sliders by their
// function, other controls by their label or tool tip.
void NameProgramControls();
