#pragma once
// Taking widgets out of a view that is being rebuilt. A widget taken out leaves its parent at once
// (so it is no longer found among the parent's children) and is deleted on a later turn of the
// event loop (a slot of it may be running).

class QLayout;
class QWidget;

void retirarWidget(QWidget *widget);
// Removes every item of the layout; widgets are taken out as above, nested layouts emptied.
void vaciarLayout(QLayout *layout);
