#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// The pictures of the program's picture buttons, drawn in code with one look: four frames side
// by side (normal, hover, pressed, disabled), each frame FrameSize(name) large, transparent
// outside the rounded button face. Give a strip to TSorbButton::setPicture.
//
// Names and frame sizes:
//   "start"          128 x 44   the large start button (glyph and the text "Start")
//   "add"            104 x 30   add files below the list (plus and "Add Files")
//   "add_big"        200 x 150  the big add button of the empty list's start panel
//   "remove"         104 x 30   remove (minus and "Remove")
//   "play", "pause", "stop", "snapshot", "open"   33 x 31   player buttons, snapshot folder
//   "browse"          26 x 22   folder browse button beside a path box
//   "play_selection", "set_start", "set_end"      33 x 31   clip dialog player buttons
//   "marker_start", "marker_end"                   9 x 13   clip dialog selection markers
//   "arrow_right", "arrow_left"                   33 x 31   merge dialog move buttons
namespace ButtonArt {

QStringList Names();

// The size of one frame; an invalid size for an unknown name.
QSize FrameSize(const QString& name);

// The four-frame strip (4 * frame width x frame height); a null image for an unknown name.
// Strips are drawn once and then shared.
QImage Strip(const QString& name);

}  // namespace ButtonArt
