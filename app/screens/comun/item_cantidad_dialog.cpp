/*
 * Asks for the quantity of one article and returns both as a draft. pedir() opens the dialog over
 * the parent's window and awaits it; confirmar() checks the typed text and either shows an error
 * or stores the result and closes.
 */
#include "screens/comun/item_cantidad_dialog.h"

#include "core/formato.h"
#include "core/importes.h"
#include "core/widgets/campo_con_error.h"
#include "core/widgets/dialogos.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

ItemCantidadDialog::ItemCantidadDialog(ArticuloModel articulo, std::optional<ItemCantidadDraft> inicial,
                                       QWidget *parent)
    : QDialog(parent), articulo_(std::move(articulo))
{
    setObjectName(QStringLiteral("itemCantidadDialog"));
    // The parameter has been moved from by now, so the constructor reads the member articulo_.
    setWindowTitle(articulo_.descripcion);
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(dialogos::titulo(articulo_.descripcion, this));
    auto *precio = new QLabel(QStringLiteral("Precio: ") + dinero(articulo_.precioVigente), this);
    precio->setObjectName(QStringLiteral("itemCantidadPrecio"));
    columna->addWidget(precio);
    cantidad_ = new CampoConError(QStringLiteral("Cantidad"), QString(), this);
    // An earlier draft supplies only its quantity; without one the field starts at 1.
    cantidad_->setText(QString::number(inicial ? inicial->cantidad : 1));
    cantidad_->editor()->setInputMethodHints(Qt::ImhDigitsOnly);
    columna->addWidget(cantidad_);
    dialogos::acciones(this, columna, QStringLiteral("Agregar"), [this]() { confirmar(); });
    setFocusProxy(cantidad_->editor());
}

void ItemCantidadDialog::confirmar()
{
    const std::optional<qint64> n = leerCantidadTecleada(cantidad_->text());
    if (!n) {
        cantidad_->setError(QStringLiteral("Ingresá una cantidad entera mayor que cero."));
        return;
    }
    // A valid quantity can still be too large once multiplied by the price. Both refusals return
    // without closing, so the user can correct the number.
    if (!importes::linea(*n, articulo_.precioVigente)) {
        cantidad_->setError(importes::textoLineaNoCabe());
        return;
    }
    // Stored before accept(), so the result is already there when the dialog closes.
    resultado_ = ItemCantidadDraft {articulo_, *n};
    accept();
}

QCoro::Task<std::optional<ItemCantidadDraft>> ItemCantidadDialog::pedir(QWidget *parent, ArticuloModel articulo,
                                                                        std::optional<ItemCantidadDraft> inicial)
{
    auto *dialogo = new ItemCantidadDialog(std::move(articulo), std::move(inicial), dialogos::ventana(parent));
    co_return co_await dialogos::esperar<ItemCantidadDialog, ItemCantidadDraft>(dialogo);
}
