#pragma once
// A request sent from a page that says its refusal there: the clinical tabs and the incident cards.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

// Awaits `pedido`; true when it went. When it fails with a request error, `pagina` (while still
// shown) says `prefijo` and the service's message in a transient message, and the answer is false.
QCoro::Task<bool> enviarOAvisar(QPointer<QWidget> pagina, QCoro::Task<> pedido, QString prefijo);
