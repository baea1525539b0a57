#pragma once

class QMenu;

// Makes a menu of item widgets (the profile menu and its categories) scroll when it is taller
// than the screen, rather than spread into columns that run off its edge, and keeps its items
// out of the bands where it draws its scroll arrows, off its frame and out of its margins: an
// arrow never covers an item, wherever the wheel, the arrow keys or the arrows left it. Call
// once, after the menu is made; it lasts as long as the menu.
void MakeScrollingMenu(QMenu* menu);
