#pragma once
// "Nota de crédito — venta #N": how many units of each line of the sale to give back, and why.
// Each line shows what was sold and, once something of it was returned, what is still available;
// the minus and plus buttons move the chosen units between 0 and the available units.
//
// What counts as returned comes from the sale's credit notes (notasCreditoPorVentaProvider). Until
// they have loaded, no unit can be added and nothing can be sent; when they cannot be read the page
// says so with "Reintentar". When the limits arrive or shrink, units chosen above them drop to the
// new limit, so units already given back are never offered again.
//
// "Generar nota de crédito" sends the lines with units, in the sale's order, and the trimmed reason.
// A 2xx reply is a success even when its body cannot be read (the service stored the note): the
// sale's two entries are invalidated, the page closes and "Nota de crédito generada" shows. A request
// that got no reply may still have made the note: the sale's notes are read again before "Generar"
// comes back, and the message says to check them first. Any refusal keeps the chosen units and the
// reason.

#include "core/state/watch.h"
#include "core/widgets/app_scaffold.h"
#include "models/nota_credito_model.h"
#include "models/venta_model.h"

#include <QHash>
#include <QList>

class AccionGuardar;
class CampoTexto;
class PrimaryButton;
class QLabel;
class QPushButton;
class QWidget;

class NotaCreditoFormScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit NotaCreditoFormScreen(const VentaModel &venta, QWidget *parent = nullptr);

    // The units of each sale line given back by `notas`, by the line's id.
    static QHash<QString, qint64> devueltas(const QList<NotaCreditoModel> &notas);
    // The lines with units, in the sale's order.
    QList<NotaCreditoItemDraft> lineasElegidas() const;

    qint64 elegidas(const QString &ventaItemId) const { return cantidades_.value(ventaItemId); }
    // The units still available of a line; the units sold while the notes are not known.
    qint64 disponibles(const QString &ventaItemId) const;
    bool limitesConocidos() const { return limitesConocidos_; }

    QPushButton *menos(int linea) const { return filas_.at(linea).menos; }
    QPushButton *mas(int linea) const { return filas_.at(linea).mas; }
    QLabel *detalle(int linea) const { return filas_.at(linea).detalle; }
    QLabel *cantidad(int linea) const { return filas_.at(linea).cantidad; }
    CampoTexto *motivo() const { return motivo_; }
    PrimaryButton *generar() const { return generar_; }
    QWidget *avisoError() const { return avisoError_; }

    void cambiar(int linea, int paso);
    void guardar();

private:
    struct Fila
    {
        QString id;
        qint64 vendidas = 0;
        QLabel *detalle = nullptr;
        QLabel *cantidad = nullptr;
        QPushButton *menos = nullptr;
        QPushButton *mas = nullptr;
    };

    void seguirNotas();
    void actualizar();

    VentaModel venta_;
    QList<Fila> filas_;
    // Chosen units per sale line, every line of the sale at 0 at first, in the sale's order.
    QHash<QString, qint64> cantidades_;
    QHash<QString, qint64> devueltas_;
    bool limitesConocidos_ = false;
    bool ocupada_ = false;

    CampoTexto *motivo_;
    PrimaryButton *generar_;
    QWidget *avisoError_;
    AccionGuardar *guardar_;
    state::Watch watchNotas_;
};
