#pragma once
// What every page and dialog does for the keyboard and for a screen reader, written once:
//
//  - nombrarControles(raiz): a field with no label of its own (a search) is named by its hint; a
//    field with a label (conEtiqueta, CampoTexto) is named by it; a button that shows only an icon
//    by its tooltip; a combo box (which a screen reader here names by its value) gets as its label
//    the label beside it that says its name; a list with no name takes `nombreListas` (the page's
//    title). A scroll area is no stop of Tab's: it shows nothing of its
//    own to focus and follows the control inside it that has the keyboard. The frame runs it on
//    every page when it shows, abrirDialogo on every dialog.
//  - ponerLupa(campo) (iconos.h): the magnifier at the start of a search field, a button named
//    "Buscar" that puts the keyboard in the field (the icon alone says nothing to a screen reader).
//  - ordenDeLectura(raiz) / ordenarTab(raiz): the controls in the order the page reads (its layouts'
//    order, top to bottom and left to right as they are laid out), and Tab made to follow it, for a
//    page whose parts are made and remade at different times.
//  - enfocarInicio(zona): the keyboard on the first field or list of a page (in Tab's order), else
//    on its first control; false when it has none to take it.
//
// The keys every control shares (Enter on a focused button presses it, as Space does) are the
// theme's control defaults (AppTheme::installControlDefaults); Enter in a form's field presses its
// save (AccionGuardar), in a dialog's field its default action (dialogo.h); Esc leaves either.

#include <QList>
#include <QString>

class QWidget;

void nombrarControles(QWidget *raiz, const QString &nombreListas = {});
// The same for one control on its own: an icon button by its tooltip, a field by its label or hint.
void nombrarControl(QWidget *w);
QList<QWidget *> ordenDeLectura(QWidget *raiz);
void ordenarTab(QWidget *raiz);
bool enfocarInicio(QWidget *zona);
// The keyboard on the first field or list of `zona` only; false when it has none.
bool enfocarCampo(QWidget *zona);
// Whether `w` is a field (a text, a number, a choice, a date) or a list: what a page opens on.
bool esCampoOLista(const QWidget *w);
