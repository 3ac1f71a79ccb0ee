/*
 * Edits the quantity and unit cost of one purchase line and turns the two texts into a draft.
 * pedir() opens the dialog and waits; confirmar() checks the fields through leer() and either
 * marks the one at fault or stores the draft in resultado_ and accepts. leer() is static and
 * touches no widget, so the parsing rules can be used without a dialog.
 */
#include "screens/compras/widgets/compra_item_dialog.h"

#include "core/formato.h"
#include "core/importes.h"
#include "core/widgets/campo_con_error.h"
#include "core/widgets/dialogos.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Keeps just the cents of the parsed amount; an unreadable text gives an empty optional, which is
// not the same as zero.
std::optional<qint64> leerPrecio(const QString &texto)
{
    return leerMontoTecleado(texto).centesimos;
}

} // namespace

CompraItemDialog::CompraItemDialog(ArticuloModel articulo, std::optional<CompraItemDraft> inicial, QWidget *parent)
    : QDialog(parent), articulo_(std::move(articulo))
{
    setObjectName(QStringLiteral("compraItemDialog"));
    setWindowTitle(articulo_.descripcion);
    setMinimumWidth(360);
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(dialogos::titulo(articulo_.descripcion, this));
    cantidad_ = new CampoConError(QStringLiteral("Cantidad"), QString(), this);
    cantidad_->setObjectName(QStringLiteral("compraItemCantidad"));
    cantidad_->setText(QString::number(inicial ? inicial->cantidad : 1));
    // The hints merely suggest a keyboard to the input method. They filter nothing, so the text
    // still has to be checked in confirmar().
    cantidad_->editor()->setInputMethodHints(Qt::ImhDigitsOnly);
    columna->addWidget(cantidad_);
    columna->addSpacing(16);
    precio_ = new CampoConError(QStringLiteral("Precio unitario"), QStringLiteral("$ "), this);
    precio_->setObjectName(QStringLiteral("compraItemPrecio"));
    precio_->setText(textoPrecio(inicial ? inicial->precioUnitario : articulo_.precioCosto));
    precio_->editor()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    columna->addWidget(precio_);
    dialogos::acciones(this, columna, QStringLiteral("Agregar"), [this]() { confirmar(); });
    setFocusProxy(cantidad_->editor());
}

QString CompraItemDialog::textoPrecio(qint64 centavos)
{
    return dinero(centavos).mid(1); // without its "$"
}

std::optional<CompraItemDraft> CompraItemDialog::leer(const ArticuloModel &articulo, const QString &cantidad,
                                                      const QString &precio)
{
    const std::optional<qint64> n = leerCantidadTecleada(cantidad);
    const std::optional<qint64> p = leerPrecio(precio);
    // Presence is tested, not value: a cost of "0" holds a zero and passes, while "abc" holds
    // nothing and is refused.
    if (!n || !p)
        return std::nullopt;
    CompraItemDraft d {articulo, *n, *p};
    if (!d.subtotal())
        return std::nullopt;
    return d;
}

void CompraItemDialog::confirmar()
{
    // The quantity is checked alone first, so that a later failure of leer() can be blamed on the
    // price field.
    if (!leerCantidadTecleada(cantidad_->text())) {
        cantidad_->setError(QStringLiteral("Ingresá una cantidad entera mayor que cero."));
        cantidad_->editor()->setFocus();
        return;
    }
    const std::optional<CompraItemDraft> d = leer(articulo_, cantidad_->text(), precio_->text());
    if (!d) {
        // A price that reads but makes the line's amount not fit is told; an unreadable one is not.
        if (leerPrecio(precio_->text()))
            precio_->setError(importes::textoLineaNoCabe());
        precio_->editor()->setFocus();
        return;
    }
    // Stored before accept(), which emits the dialog's signals at once: whoever reacts to them
    // must already find the draft.
    resultado_ = d;
    accept();
}

QCoro::Task<std::optional<CompraItemDraft>> CompraItemDialog::pedir(QWidget *parent, ArticuloModel articulo,
                                                                    std::optional<CompraItemDraft> inicial)
{
    auto *dialogo = new CompraItemDialog(std::move(articulo), std::move(inicial), dialogos::ventana(parent));
    co_return co_await dialogos::esperar<CompraItemDialog, CompraItemDraft>(dialogo);
}
