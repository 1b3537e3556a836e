#pragma once

class QWidget;

// Makes the form's fonts come out on this system as they were drawn.
//
// The form gives its point sizes for a screen of 72 logical dots per inch,
// where a point is a pixel; on a 96-dpi screen the same numbers grow by a
// third and the strip texts no longer fit their labels. Every widget under
// root whose own font sets a point size gets that number as its pixel size
// instead (nothing changes where a point is a pixel). A style sheet's
// font-size still wins over the widget font, as before.
//
// In the same pass a family the system has no face for (and no substitute
// either) is replaced by the nearest installed face of the same kind, so the
// text does not fall back to whatever face the system picks; size, weight and
// style stay.
void fitFormFonts(QWidget* root);
