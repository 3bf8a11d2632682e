#pragma once

class QWidget;

// The layouts were drawn for faces narrower than the Japanese faces installed here. A
// control whose text the user must read (a label, a check box or radio button caption,
// a read-only edit's text) grows to show its whole text: it keeps its position, and its
// layout size stays the minimum; it takes only the room its parent leaves beside and
// below it, up to the next control. Where that room is not enough, the text is set
// closer (less letter spacing) until it fits, never clipped.
void fitText(QWidget *control);

// Fits every such control of the window whenever the window is shown or its fonts or
// style change, and now if it is shown.
void keepTextsWhole(QWidget *window);
