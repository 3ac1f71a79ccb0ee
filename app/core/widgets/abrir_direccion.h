#pragma once
// Addresses the user needs in the browser (a sign-in page, an authorisation, the contract, a
// download). When no browser could be opened the user is told so and offered the address to copy.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroFwd>

class QDialog;

// A window-modal dialog over `from`'s window, owned by `from`: the browser could not be opened, the
// address in a read-only field and "Copiar dirección", which puts it on the clipboard. Nothing
// without a widget.
QDialog *ofrecerDireccion(QWidget *from, const QString &url);

// Opens `url` in the browser; when nothing took it (or the opening failed), offers it with
// ofrecerDireccion while `from` is still shown. True when a browser opened.
QCoro::Task<bool> abrirDireccion(QPointer<QWidget> from, QString url);
