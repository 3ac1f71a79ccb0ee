#pragma once
// A vertical scroll area over one content widget that takes the area's width: no frame, no
// horizontal bar, a thin rounded scroll bar and the parent's background. The content gets the
// height it needs whenever its layout changes. The area is no stop of Tab's (the control inside it
// that takes the keyboard is scrolled into view: AppTheme::installControlDefaults).

#include <QScrollArea>

QScrollArea *nuevoDesplazable(QWidget *contenido, QWidget *parent = nullptr);
