#pragma once

#include "media/FastDIB.h"

// Whole-picture steps below the effect chain (the Old Film texture is scaled and multiplied in
// with them), on 3 or 4 bytes a pixel; a fourth byte is left as it is.

// Scales the colour channels of source into destination at destination's own size.
void ScaleBilinear(const TFastDIB& source, TFastDIB& destination);

// destination = a * b / 256 per colour byte; all three of the same size (destination may be a or b).
void MultiplyPictures(TFastDIB& destination, const TFastDIB& a, const TFastDIB& b);
