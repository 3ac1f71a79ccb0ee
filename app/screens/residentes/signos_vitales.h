#pragma once
// The "Signos vitales" tab of a resident's record: the controls as the service lists them, each
// measure a chip that turns red outside its normal range, and "Cargar control", a dialog that
// posts a new control. The marks only warn: no value is refused.

#include "core/state/state.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/tarjeta.h"
#include "models/quelvara_model.h"
#include "screens/residentes/widgets/pestana_clinica.h"
#include "services/quelvara_cuerpos.h"

#include <QDialog>
#include <QFrame>
#include <QString>

#include <QCoro/QCoroTask>

class CampoTexto;
class QLabel;
class QPushButton;

struct ChipSigno
{
    QString icono;
    QString texto;
    bool anormal = false;

    bool operator==(const ChipSigno &) const = default;
};

// One control as a card of the list: the time as its title, the measures as chips (red outside
// their range), the note under it.
struct FilaSigno
{
    // The measures present, in the card's order, with their range marks.
    static QList<ChipSigno> chips(const SignoVitalModel &s);
    static DatosTarjeta tarjeta(const SignoVitalModel &s);
};

class FormSignos : public MarcoDialogo
{
    Q_OBJECT
public:
    explicit FormSignos(const QString &residenteId, QWidget *parent = nullptr);

    // The fields by key ("presion_sistolica", ..., "nota").
    CampoTexto *campo(const QString &clave) const;
    QPushButton *guardar() const { return guardar_; }
    QPushButton *cancelar() const { return cancelar_; }
    QLabel *error() const { return error_; }

    CuerpoSignos cuerpoActual() const;
    void guardarControl();

    // Shows the dialog window-modal over `parent`'s window; true when a control was saved.
    static QCoro::Task<bool> pedir(QWidget *parent, QString residenteId);

private:
    QString residenteId_;
    QList<QPair<QString, CampoTexto *>> campos_;
    QLabel *error_;
    QPushButton *cancelar_;
    QPushButton *guardar_;
    bool guardando_ = false;
};

class SignosVitales : public PestanaClinica
{
    Q_OBJECT
public:
    explicit SignosVitales(const QString &residenteId, QWidget *parent = nullptr);

    void cargar();
    // The part under the header: "cargando", "error", "vacio" or "lista".
    QString estado() const;
};
