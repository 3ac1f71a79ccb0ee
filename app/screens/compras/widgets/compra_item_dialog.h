#pragma once
// One line of a purchase: how many units of the article come in and at what unit cost. Opened for a
// new line (1 and the article's cost) or for a line being edited (its quantity and cost). "Agregar"
// gives a draft for a whole quantity from 1 to a thousand million (leerCantidadTecleada: no sign, no
// decimals) and a cost of zero or more read from its decimal text (leerMontoTecleado: "12,5" is 1250
// cents, "1,005" is 101). Anything else keeps the dialog open with the texts as typed and the field
// at fault focused: a quantity that does not read, or a line whose amount does not fit
// (core/importes.h), says so under its field; a cost that does not read says nothing.

#include "models/proveedor_model.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class CampoConError;

class CompraItemDialog : public QDialog
{
    Q_OBJECT
public:
    CompraItemDialog(ArticuloModel articulo, std::optional<CompraItemDraft> inicial, QWidget *parent = nullptr);

    // Shown window-modal over `parent`'s window; the draft, or none when cancelled or dismissed.
    static QCoro::Task<std::optional<CompraItemDraft>> pedir(QWidget *parent, ArticuloModel articulo,
                                                             std::optional<CompraItemDraft> inicial = {});

    // The cost as the price field shows it: pesos with two decimals and a point ("123.45", "0.00").
    static QString textoPrecio(qint64 centavos);
    // The draft the two texts make, or none when they are refused.
    static std::optional<CompraItemDraft> leer(const ArticuloModel &articulo, const QString &cantidad,
                                               const QString &precio);

    CampoConError *campoCantidad() const { return cantidad_; }
    CampoConError *campoPrecio() const { return precio_; }
    std::optional<CompraItemDraft> resultado() const { return resultado_; }

    void confirmar();

private:
    ArticuloModel articulo_;
    CampoConError *cantidad_;
    CampoConError *precio_;
    std::optional<CompraItemDraft> resultado_;
};
