// Whether the program shows its boxes. Once it quits without a user, as on a termination signal, nobody is there to
// answer them: none is shown from then on, and each gives the answer of a box that is cancelled, so that neither a
// page's unload handler nor an error can hold the quit.
#pragma once

#include "dropin/gui/vmessagebox.h"

void quitWithoutUser();
bool isQuittingWithoutUser();

// Shows a box of a page, or answers it as cancelled where the program shows none.
VMessageBox::ButtonCode showPageBox(const VMessageBox::Box& box);
