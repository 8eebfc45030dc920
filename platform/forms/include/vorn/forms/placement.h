#pragma once
// Where a top-level window goes before it is first mapped: centred on the primary screen, with the
// window manager's frame counted although the frame does not exist yet.
#include <QMargins>
#include <QPoint>
#include <QSize>

class QWidget;

namespace vorn::forms {

// The top-left of a window of the given size centred on a screen, never off its top-left corner.
QPoint centredOn(QSize screen, QSize window);

// The frame `window` will have once mapped. Asks the window manager for the frame it will draw where
// it offers that, else takes what the toolkit knows. Creates the native window.
QMargins expectedFrameMargins(QWidget* window);

// Moves the frame of the (not yet visible) window to the centre of the primary screen.
void centreOnScreen(QWidget* window);

} // namespace vorn::forms
