#pragma once

#include <QPixmap>

#include <string_view>

// The 32 x 32 icon of a profile, by its IconName ("ICONMP4"): a small picture of the kind of
// target (film, sound, phone, player, console …) over a coloured strip with a short label.
// Drawn on first use and kept; an unknown name gives a neutral icon.
QPixmap ProfileIcon(std::string_view iconName);
