/*
 * Collects a payment and hands it back only once it passes the checks. The selector's callback
 * keeps formaPago_ current while the user chooses; confirmar then reads the amount, compares it
 * with the balance, fills resultado_ and accepts. pedir opens the dialog and waits for that
 * result. Amounts are whole cents.
 */
#include "screens/comun/pago_cta_cte_dialog.h"

#include "core/form_values.h"
#include "core/formato.h"
#include "core/widgets/campo_con_error.h"
#include "core/widgets/dialogos.h"
#include "screens/comun/forma_pago_selector.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

PagoCtaCteDialog::PagoCtaCteDialog(qint64 saldo, QWidget *parent) : QDialog(parent), saldo_(saldo)
{
    setObjectName(QStringLiteral("pagoCtaCteDialog"));
    setWindowTitle(QStringLiteral("Registrar pago"));
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(dialogos::titulo(QStringLiteral("Registrar pago"), this));
    monto_ = new CampoConError(QStringLiteral("Monto"), QStringLiteral("$ "), this);
    monto_->editor()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    columna->addWidget(monto_);
    selector_ = new FormaPagoSelector(
            formaPago_,
            [this](const QString &valor) {
                // selector_ is assigned only after the constructor returns, so this callback
                // relies on not being called during construction.
                formaPago_ = valor;
                selector_->setSeleccionado(valor);
            },
            {QStringLiteral("efectivo"), QStringLiteral("tarjeta"), QStringLiteral("transferencia"),
             QStringLiteral("mercado_pago")},
            true, this);
    columna->addWidget(selector_);
    nota_ = new CampoConError(QStringLiteral("Nota (opcional)"), QString(), this);
    columna->addWidget(nota_);
    dialogos::acciones(this, columna, QStringLiteral("Registrar"), [this]() { confirmar(); });
    setFocusProxy(monto_->editor());
}

void PagoCtaCteDialog::confirmar()
{
    const std::optional<qint64> monto = monto_->leerMonto(false, QStringLiteral("El monto tiene que ser mayor que cero."));
    if (!monto)
        return;
    const qint64 centavos = *monto;
    // Paying the exact balance is allowed: with 15000 owed, 15000 passes and 15001 is refused.
    // With a balance of zero or less no positive amount passes.
    if (centavos > saldo_) {
        monto_->setError(QStringLiteral("El monto no puede superar el saldo adeudado."));
        return;
    }
    // Stored before accept(), because accepting ends the wait and the result has to be there by
    // then.
    resultado_ = PagoCtaCte {formaPago_, centavos, textoONull(nota_->text())};
    accept();
}

QCoro::Task<std::optional<PagoCtaCte>> PagoCtaCteDialog::pedir(QWidget *parent, qint64 saldo)
{
    auto *dialogo = new PagoCtaCteDialog(saldo, dialogos::ventana(parent));
    co_return co_await dialogos::esperar<PagoCtaCteDialog, PagoCtaCte>(dialogo);
}
