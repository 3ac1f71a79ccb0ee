#pragma once
// The dialogs of a resident's record: the bed ("Elegí la cama"), the discharge ("Registrar egreso")
// and a family contact ("Nuevo familiar" / "Editar familiar"). Each is window-modal over the page
// and awaited (espera_dialogo.h); each keeps its values only while open.

#include "models/quelvara_model.h"
#include "services/quelvara_cuerpos.h"

#include "core/widgets/dialogo.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class CampoFecha;
class CampoTexto;
class QCheckBox;
class QComboBox;
class QLabel;

// The free beds of a fresh map, and "Sacarlo de la cama" when the resident has a bed.
class CamaDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    CamaDialog(const MapaCamasModel &mapa, bool tieneCama, QWidget *parent = nullptr);

    // Outer none: closed without a choice; inner none: "Sacarlo de la cama".
    std::optional<std::optional<QString>> eleccion() const { return eleccion_; }
    // The options' texts, in order (without the note).
    QStringList opciones() const;
    // "No hay camas libres. Sumalas en Habitaciones." when every bed is taken; else empty.
    QString nota() const;
    void elegir(int opcion);

    static QCoro::Task<std::optional<std::optional<QString>>> pedir(QWidget *parent, MapaCamasModel mapa,
                                                                    bool tieneCama);

private:
    QList<std::optional<QString>> valores_;
    QStringList textos_;
    QLabel *nota_ = nullptr;
    std::optional<std::optional<QString>> eleccion_;
};

// The discharge: a reason of the fixed table and a date no later than today.
class EgresoDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    struct Egreso
    {
        QDate fecha;
        QString motivo;
    };

    EgresoDialog(QDate hoy, QWidget *parent = nullptr);

    Egreso valor() const { return valor_; }
    CampoFecha *campoFecha() const { return fecha_; }
    QComboBox *motivo() const { return motivo_; }

    static QCoro::Task<std::optional<Egreso>> pedir(QWidget *parent);

private:
    Egreso valor_;
    QComboBox *motivo_;
    CampoFecha *fecha_;
};

// A family contact; a new one starts "Responsable" when the resident has no contacts yet.
class ContactoDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    ContactoDialog(const std::optional<ContactoModel> &contacto, bool primero, QWidget *parent = nullptr);

    CuerpoContacto datos() const;
    QCheckBox *responsable() const { return responsable_; }
    CampoTexto *nombre() const { return nombre_; }

    // The body to send; none when cancelled or when the name is blank.
    static QCoro::Task<std::optional<CuerpoContacto>> pedir(QWidget *parent, std::optional<ContactoModel> contacto,
                                                            bool primero);

private:
    CampoTexto *nombre_;
    CampoTexto *vinculo_;
    CampoTexto *telefono_;
    CampoTexto *email_;
    QCheckBox *responsable_;
};

// The label of a discharge reason key ("alta" → "Alta"); empty for a key outside the table.
QString etiquetaMotivo(const std::optional<QString> &motivo);
