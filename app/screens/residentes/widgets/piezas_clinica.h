#pragma once
// A piece the clinical tabs of a resident's record share: the question before suspending a
// prescription.

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

// "¿Suspender <medicine>?" with "Volver" / "Suspender"; true only for "Suspender".
QCoro::Task<bool> confirmarSuspension(QWidget *parent, QString medicamento);
