#pragma once
// Small pieces the operation screens share: a plain-text label of a size, weight and colour, a colour
// at an opacity, a themed button, icons, the loading view, a dialog's actions row and the transient
// message shown only while the page is.

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace operaciones {

// A plain-text label in one of the theme's text roles, with an optional tone.
QLabel *texto(const QString &texto, const QString &rol, const QString &tono = {});
// The colour at `opacidad` (0 to 1).
QColor conAlfa(QRgb color, double opacidad);
// A push button of the theme's class ("primary", "outlined", "text") with an optional icon.
QPushButton *boton(const QString &texto, const QString &clase, const QString &icono = {},
                   const char *nombre = nullptr);

// A thin horizontal rule between two parts of a page (the theme's "divider").
QFrame *divisor();

// A line icon as a label, `lado` pixels square.
QLabel *icono(const QString &nombre, const QColor &color, int lado);
// The icon with a red round badge holding `n` at its top right (for a tab); the icon alone for 0.
QIcon iconoConInsignia(const QString &icono, const QColor &color, int n);
// The loading view: a spinner centred in a space with 40 of empty margin on every side.
QWidget *cargando();
// The centred, wrapping text shown in place of a tab's content (named "mensajeTab").
QLabel *mensajeCentrado();

// The actions row of a dialog, at its right end in the order given; a "Cancelar" button (text
// style) first that rejects the dialog. Gives the layout to add.
QHBoxLayout *accionesDialogo(QDialog *dialogo, const QList<QPushButton *> &botones);

// `mensaje` as a transient message, only while `pagina` is shown.
void avisar(const QWidget *pagina, const QString &mensaje);

} // namespace operaciones
