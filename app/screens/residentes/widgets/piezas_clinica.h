#pragma once
// Small pieces the clinical tabs of a resident's record share: a chip with an icon, and the
// question before suspending a prescription.

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

// How a chip looks: bordered (a plain fact), tinted purple (a measure in range) or red (a measure
// out of range: icon and bold text in red on a light red ground).
enum class TonoChip { borde, normal, alerta };

QWidget *chipClinico(const QString &icono, const QString &texto, TonoChip tono);

// "¿Suspender <medicine>?" with "Volver" / "Suspender"; true only for "Suspender".
QCoro::Task<bool> confirmarSuspension(QWidget *parent, QString medicamento);
