/*
 * Takes the cash a customer hands over for a total in centavos, shows the change while it is
 * typed, and lets the sale go on only when the amount covers the total. An edit is first trimmed
 * by the textEdited handler; alCambiar then reads the field into entregado_ and redraws the
 * change, the warning and the button. The change and the permission to confirm are computed from
 * entregado_ and total_ on demand, so neither can go stale. Enter and the button end in the same
 * check, and pedir() wraps it all for a caller that awaits the answer.
 */
#include "screens/pos/widgets/efectivo_pago_dialog.h"

#include "core/form_values.h"
#include "core/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/campo_con_error.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/pila_paginas.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A `tamano` of 0 keeps the label's own font size, since Qt refuses a pixel size of 0 or less.
QLabel *etiquetaEfectivo(const QString &texto, int tamano, QFont::Weight peso, QWidget *parent)
{
    auto *l = new QLabel(texto, parent);
    QFont f = l->font();
    if (tamano > 0)
        f.setPixelSize(tamano);
    f.setWeight(peso);
    l->setFont(f);
    return l;
}

} // namespace

EfectivoPagoDialog::EfectivoPagoDialog(qint64 totalCentavos, QWidget *parent)
    : QDialog(parent), total_(totalCentavos)
{
    setObjectName(QStringLiteral("efectivoPagoDialog"));
    setWindowTitle(QStringLiteral("Pago en efectivo"));
    setFixedWidth(320);
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(dialogos::titulo(QStringLiteral("Pago en efectivo"), this));

    auto *filaTotal = new QHBoxLayout;
    filaTotal->addWidget(etiquetaEfectivo(QStringLiteral("Total"), 0, QFont::DemiBold, this));
    filaTotal->addStretch(1);
    auto *total = etiquetaEfectivo(dinero(total_), 0, QFont::DemiBold, this);
    total->setObjectName(QStringLiteral("efectivoTotal"));
    filaTotal->addWidget(total);
    columna->addLayout(filaTotal);

    monto_ = new CampoConError(QStringLiteral("¿Con cuánto paga?"), QStringLiteral("$ "), this);
    monto_->editor()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    monto_->editor()->installEventFilter(this);
    // textEdited comes only from the user's edits, so the setText below does not run this handler
    // again; it does emit textChanged, which brings alCambiar the trimmed text.
    connect(monto_->editor(), &QLineEdit::textEdited, this, [this](const QString &texto) {
        // Keep the longest beginning that is digits and points (thousands, or a decimal point), then
        // at most one "," and two decimals: what the amount reader may take.
        static const QRegularExpression valido(QStringLiteral(R"(^[\d.]*(,\d{0,2})?)"));
        // Every part of the pattern is optional, so it matches any text, if only with nothing:
        // "1.500,255" gives "1.500,25", "12a5" gives "12" and "abc" gives "".
        const QString permitido = valido.match(texto).captured(0);
        if (permitido != texto) {
            // Taken before setText, which moves the cursor to the end, and capped at the shorter
            // text: a letter typed after the 2 of "1234" leaves "12", and the cursor goes from 3
            // to 2.
            const int cursor = qMin(monto_->editor()->cursorPosition(), int(permitido.size()));
            monto_->editor()->setText(permitido);
            monto_->editor()->setCursorPosition(cursor);
        }
    });
    connect(monto_->editor(), &QLineEdit::textChanged, this, &EfectivoPagoDialog::alCambiar);
    columna->addWidget(monto_);

    // The change and the warning take turns in one place as high as the taller, so the dialog keeps
    // its size while the amount is typed.
    auto *lugar = new QWidget(this);
    lugarVuelto_ = new PilaPaginas(lugar);
    filaVuelto_ = new QWidget(lugar);
    auto *filaVuelto = new QHBoxLayout(filaVuelto_);
    filaVuelto->setContentsMargins(0, 0, 0, 0);
    filaVuelto->addWidget(etiquetaEfectivo(QStringLiteral("Vuelto"), 18, QFont::DemiBold, filaVuelto_));
    filaVuelto->addStretch(1);
    vuelto_ = etiquetaEfectivo(QString(), 22, QFont::Bold, filaVuelto_);
    vuelto_->setObjectName(QStringLiteral("efectivoVuelto"));
    AppTheme::darRol(vuelto_, {}, QStringLiteral("exito"));
    filaVuelto->addWidget(vuelto_);
    lugarVuelto_->addWidget(filaVuelto_);

    aviso_ = new QLabel(QStringLiteral("El monto no alcanza a cubrir el total."), lugar);
    aviso_->setObjectName(QStringLiteral("efectivoAviso"));
    aviso_->setWordWrap(true);
    AppTheme::setRole(aviso_, TextRole::Error);
    lugarVuelto_->addWidget(aviso_);
    columna->addWidget(lugar);

    confirmar_ = dialogos::acciones(this, columna, QStringLiteral("Confirmar"), [this]() { confirmarSiAlcanza(); });
    setFocusProxy(monto_->editor());
    // Sets the opening state by hand, as no textChanged has come yet. It uses the field, both
    // labels, the stack and confirmar_, so it must stay after all of them are built.
    alCambiar(QString());
    // The field asks for the focus again once the dialog is drawn.
    QTimer::singleShot(0, monto_->editor(), [e = monto_->editor()]() { e->setFocus(); });
}

// Negative when the amount falls short: for a total of 1250, 2000 handed over gives 750 and 1000
// gives -250.
std::optional<qint64> EfectivoPagoDialog::vueltoCentavos() const
{
    if (!entregado_)
        return std::nullopt;
    return *entregado_ - total_;
}

bool EfectivoPagoDialog::puedeConfirmar() const
{
    const auto v = vueltoCentavos();
    return v && *v >= 0;
}

void EfectivoPagoDialog::alCambiar(const QString &)
{
    // The field's text now, not the signal's: the filter may have trimmed it meanwhile.
    const MontoTecleado leido = leerMontoTecleado(monto_->editor()->text());
    // Stored first, because vueltoCentavos() and puedeConfirmar() below both read it.
    entregado_ = leido.centesimos;
    const auto v = vueltoCentavos();
    const bool falta = v && *v < 0;
    // A text that does not read says how to write it, where the warning goes (nothing while empty).
    const QString motivo = leido.mensaje();
    aviso_->setText(motivo.isEmpty() ? QStringLiteral("El monto no alcanza a cubrir el total.") : motivo);
    // The warning takes the place for a short amount or an unreadable text; otherwise, the empty
    // field included, the change row stays, showing 0 when there is nothing to give back.
    lugarVuelto_->setCurrentWidget(falta || !motivo.isEmpty() ? static_cast<QWidget *>(aviso_) : filaVuelto_);
    vuelto_->setText(dinero(v && *v > 0 ? *v : 0));
    confirmar_->setEnabled(puedeConfirmar());
}

// Enter gets here even while the button is disabled, so the amount is checked again.
void EfectivoPagoDialog::confirmarSiAlcanza()
{
    if (puedeConfirmar())
        accept();
}

bool EfectivoPagoDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == monto_->editor() && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            confirmarSiAlcanza();
            // Consumed even when the amount falls short, so the key never reaches QDialog, whose
            // own handling of Enter could press a default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QCoro::Task<std::optional<bool>> EfectivoPagoDialog::pedir(QWidget *parent, qint64 totalCentavos)
{
    auto *dialogo = new EfectivoPagoDialog(totalCentavos, dialogos::ventana(parent));
    co_return co_await dialogos::esperar<EfectivoPagoDialog, bool>(dialogo);
}
