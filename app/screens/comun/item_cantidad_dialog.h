#pragma once
// The quantity of one article line: opened for a new line (the field reads 1) or for a line being
// edited (its quantity). "Agregar" returns a new draft for a whole number of at least 1 whose amount
// at the article's price fits (core/importes.h); anything else keeps the dialog open with the reason
// under the field. Enter does not confirm.
//
//     const std::optional<ItemCantidadDraft> d = co_await ItemCantidadDialog::pedir(self, articulo);
//     if (!self || !d) co_return;

#include "models/articulo_model.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class CampoConError;

struct ItemCantidadDraft
{
    ArticuloModel articulo;
    qint64 cantidad = 1;
};

class ItemCantidadDialog : public QDialog
{
    Q_OBJECT
public:
    ItemCantidadDialog(ArticuloModel articulo, std::optional<ItemCantidadDraft> inicial, QWidget *parent = nullptr);

    // Shown window-modal over `parent`'s window; the draft, or none when cancelled or dismissed.
    static QCoro::Task<std::optional<ItemCantidadDraft>> pedir(QWidget *parent, ArticuloModel articulo,
                                                               std::optional<ItemCantidadDraft> inicial = {});

    CampoConError *campoCantidad() const { return cantidad_; }
    std::optional<ItemCantidadDraft> resultado() const { return resultado_; }

private:
    void confirmar();

    ArticuloModel articulo_;
    CampoConError *cantidad_;
    std::optional<ItemCantidadDraft> resultado_;
};
