#pragma once
// A resizable scroll area learns that its content got taller at the same width (an error text
// appearing under a field) only when told: without it the content keeps its old height, the new
// text is cut and the last controls cannot be scrolled to.

class QScrollArea;

// Makes `area` (widgetResizable) give its content the height it needs whenever the content's layout
// changes. Call after setWidget().
void seguirAltoDelContenido(QScrollArea *area);
