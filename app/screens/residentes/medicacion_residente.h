#pragma once
// The "Medicación" tab of a resident's record: the current prescriptions, then those suspended or
// not started yet, each on a card with its menu ("Editar", "Reponer stock", "Suspender"). A
// resident still in the residence also gets "Nueva indicación". Every change reads the list again;
// a change the service refuses says so and leaves the list as it was.

#include "models/quelvara_model.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>

class QVBoxLayout;
class VistaAsincrona;

class TarjetaPrescripcion : public QFrame
{
    Q_OBJECT
public:
    TarjetaPrescripcion(const PrescripcionModel &p, const QString &residenteId, std::function<void()> editar,
                        QWidget *parent = nullptr);

    // "Desde 12/04/2023 · hasta … · Stock: 12 u. (4 días)".
    static QString lineaInfo(const PrescripcionModel &p);
    // The information line is a warning: three days of stock or fewer.
    static bool alerta(const PrescripcionModel &p);
    // The menu's entries for `p`, as their values ("editar", "reponer", "suspender").
    static QStringList entradas(const PrescripcionModel &p);

    const PrescripcionModel &prescripcion() const { return p_; }
    // The menu's actions.
    void elegir(const QString &entrada);
    void _suspender();
    void _reponer();

private:
    void releer();

    PrescripcionModel p_;
    QString residenteId_;
    std::function<void()> editar_;
};

class MedicacionResidente : public QWidget
{
    Q_OBJECT
public:
    MedicacionResidente(const QString &residenteId, bool enResidencia, QWidget *parent = nullptr);

    VistaAsincrona *vista() const { return vista_; }
    // Opens the form (a new prescription without `p`); reads the list again when it saved.
    void _formulario(std::optional<PrescripcionModel> p);

private:
    void dibujar(const QList<PrescripcionModel> &lista);

    QString residenteId_;
    bool enResidencia_;
    QVBoxLayout *columna_;
    VistaAsincrona *vista_;
};
