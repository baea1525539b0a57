#pragma once

// Creates the program's windows in their fixed order (the main window first, whose creation
// loads the media libraries and the profiles) and sets the pointers of app/ui/Forms.h.
// False when the main window's creation asked the program to end: its warning has been shown
// and no other window was made.
bool CreateProgramWindows();

// Frees every window made by CreateProgramWindows, in reverse order.
void DestroyProgramWindows();

// Centres the splash on the screen and shows it modally until it has faded out (unless `show`
// is false), then frees it.
void RunSplash(bool show = true);
