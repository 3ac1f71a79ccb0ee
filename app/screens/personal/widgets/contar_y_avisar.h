#pragma once
// The staff section's bulk actions (copy last week's shifts, load this month's salaries): the
// service answers how many records it made, and the page says so, or says why it could not.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

// Awaits `operacion`. On failure says `fallo` followed by the reason; otherwise runs `recargar` and
// says `hecho(n)`. Says nothing while `pagina` is gone or not shown.
QCoro::Task<> contarYAvisar(QPointer<QWidget> pagina, QCoro::Task<qint64> operacion, QString fallo,
                            std::function<void()> recargar, std::function<QString(qint64)> hecho);
