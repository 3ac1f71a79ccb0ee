#pragma once
// Work that waits for a screen to be drawn: what the first frame does not need runs right after it.

#include <chrono>
#include <functional>

class QWidget;

// Runs `run` once, on the turn of the event loop after the window of `widget` first draws itself
// with `widget` shown (on the expose of a window being shown, or on the update of one already on
// screen): the paint is delivered before the frame reaches the screen, what is queued then runs
// after it. Without such a frame within `sinCuadro` (a window hidden or minimised) it runs then.
// Nothing runs once `widget` is gone.
void trasSuCuadro(QWidget *widget, std::function<void()> run,
                  std::chrono::milliseconds sinCuadro = std::chrono::milliseconds(1000));
