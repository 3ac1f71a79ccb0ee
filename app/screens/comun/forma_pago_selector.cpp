/*
 * Offers payment methods as checkable buttons, laid out as chips or as one segmented row.
 * construir() makes the buttons and runs again on resize and show, replacing them when the layout
 * has to change. A user's toggle is undone at once and passed to the callback, so the mark moves
 * only when the owner calls setSeleccionado().
 */
#include "screens/comun/forma_pago_selector.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

FormaPagoSelector::FormaPagoSelector(QString seleccionado, std::function<void(const QString &)> alCambiar,
                                     QStringList opciones, bool chips, QWidget *parent)
    : QWidget(parent), seleccionado_(std::move(seleccionado)), alCambiar_(std::move(alCambiar)),
      opciones_(std::move(opciones)), chips_(chips)
{
    auto *caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    construir();
}

bool FormaPagoSelector::quiereChips() const
{
    // Three options give segments at any width. With four and the chip flag off, a window 699 wide
    // gives chips and one 700 wide gives segments.
    if (opciones_.size() < 4)
        return false;
    return chips_ || window()->width() < 700;
}

void FormaPagoSelector::construir()
{
    const bool chips = quiereChips();
    // Resizes come often, so the buttons are rebuilt only when the mode really changes.
    if (construido_ && chips == enChips_)
        return;
    construido_ = true;
    enChips_ = chips;
    // Deleting the container takes its buttons and their connections along; on the first run it is
    // null, which delete accepts.
    delete contenido_;
    contenido_ = new QWidget(this);
    contenido_->setObjectName(chips ? QStringLiteral("formaPagoChips") : QStringLiteral("formaPagoSegmentos"));
    // Chips go in rows of at most three (gaps 8 and 4); segments in one row without gaps.
    auto *filas = new QVBoxLayout(contenido_);
    filas->setContentsMargins(0, 0, 0, 0);
    filas->setSpacing(chips ? 4 : 0);
    QHBoxLayout *fila = nullptr;
    for (qsizetype i = 0; i < opciones_.size(); ++i) {
        // Five chips make two rows: 0 to 2 and 3 to 4, each closed by a stretch that keeps the
        // chips at the left. Segments stay in the first row.
        if (!fila || (chips && i % 3 == 0)) {
            fila = new QHBoxLayout;
            fila->setSpacing(chips ? 8 : 0);
            filas->addLayout(fila);
        }
        const QString valor = opciones_.at(i);
        auto *boton = new QPushButton(etiquetaFormaPago(valor), contenido_);
        boton->setCheckable(true);
        boton->setAutoDefault(false);
        boton->setProperty("class", chips ? "chip" : "outlined");
        boton->setProperty("valor", valor);
        // Marked before the connection is made, so the initial mark does not reach the callback.
        boton->setChecked(valor == seleccionado_);
        // Any change of the button's state that is not ours (a click, the keyboard, a screen reader's
        // "toggle") asks for its method: the owner decides, and until then the mark stays where it was.
        connect(boton, &QPushButton::toggled, this, [this, valor]() {
            if (marcando_)
                return;
            // Puts the old mark back before asking the owner. Clicking the chosen method unchecks
            // it, so it is checked again here and the callback still gets its value.
            setSeleccionado(seleccionado_);
            if (alCambiar_)
                alCambiar_(valor);
        });
        fila->addWidget(boton);
        if (chips && (i % 3 == 2 || i == opciones_.size() - 1))
            fila->addStretch(1);
    }
    layout()->addWidget(contenido_);
}

void FormaPagoSelector::setSeleccionado(const QString &valor)
{
    seleccionado_ = valor;
    // setChecked() emits toggled; the flag makes the handler ignore these changes, which would
    // otherwise call back into this method. A value outside the options leaves no button marked.
    const QScopedValueRollback<bool> marcando(marcando_, true);
    for (QAbstractButton *b : botones())
        b->setChecked(b->property("valor").toString() == valor);
}

QList<QAbstractButton *> FormaPagoSelector::botones() const
{
    return contenido_ ? contenido_->findChildren<QAbstractButton *>() : QList<QAbstractButton *>();
}

void FormaPagoSelector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    construir();
}

void FormaPagoSelector::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    construir();
}
