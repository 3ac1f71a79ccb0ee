#pragma once
// The "Medicación" tab of a resident's record: the current prescriptions, then those suspended or
// not started yet, each a row with its menu ("Editar", "Reponer stock", "Suspender"). A
// resident still in the residence also gets "Nueva indicación". Every change reads the list again;
// a change the service refuses says so and leaves the list as it was, and one whose reply never came
// says that it cannot know whether it was done and reads the list again.

#include "core/widgets/modelo_lista.h"
#include "models/quelvara_model.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>

class AccionGuardar;
class QLabel;
class VistaLista;
class VistaAsincrona;

// What a prescription's row shows and offers.
struct TarjetaPrescripcion
{
    // The row: the medicine, "dosis · vía", the times as chips, the information line (a red chip
    // when stock is short) and the indications; its "⋮" opens entradas().
    static DatosTarjeta tarjeta(const PrescripcionModel &p);
    // "Desde 12/04/2023 · hasta … · Stock: 12 u. (4 días)".
    static QString lineaInfo(const PrescripcionModel &p);
    // The information line is a warning: three days of stock or fewer.
    static bool alerta(const PrescripcionModel &p);
    // The menu's entries for `p`, as their values ("editar", "reponer", "suspender").
    static QStringList entradas(const PrescripcionModel &p);
};

class MedicacionResidente : public QWidget
{
    Q_OBJECT
public:
    MedicacionResidente(const QString &residenteId, bool enResidencia, QWidget *parent = nullptr);

    VistaAsincrona *vista() const { return vista_; }
    // Opens the form (a new prescription without `p`); reads the list again when it saved.
    void formulario(std::optional<PrescripcionModel> p);
    // The current prescriptions' list, and the others' (suspended or not started).
    VistaLista *vigentes() const { return listaVigentes_; }
    VistaLista *otras() const { return listaOtras_; }
    // The prescriptions shown now, the current ones first.
    QList<PrescripcionModel> mostradas() const;
    // An entry of a row's menu ("editar", "reponer", "suspender").
    void elegir(const PrescripcionModel &p, const QString &entrada);

private:
    void dibujar(const QList<PrescripcionModel> &lista);
    void menu(const PrescripcionModel &p);
    void suspender(const PrescripcionModel &p);
    void reponer(const PrescripcionModel &p);

    QString residenteId_;
    bool enResidencia_;
    VistaAsincrona *vista_;
    QLabel *sinMedicacion_;
    QLabel *tituloOtras_;
    ModeloLista<PrescripcionModel> *modeloVigentes_;
    ModeloLista<PrescripcionModel> *modeloOtras_;
    VistaLista *listaVigentes_;
    VistaLista *listaOtras_;
    AccionGuardar *suspension_;
    AccionGuardar *reposicion_;
};
