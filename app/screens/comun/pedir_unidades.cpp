/*
 * Asks how many units arrived and returns the number, or none when the dialog is cancelled.
 * confirmar checks the typed text and stores unidades_ before accepting; pedirUnidades opens the
 * dialog, waits, copies the number out and then schedules the deletion. textoCantidad stands apart
 * and formats a quantity for display.
 */
#include "screens/comun/pedir_unidades.h"
#include "core/theme/app_theme.h"
#include "core/form_values.h"
#include "core/formato.h"
#include "core/theme/app_colors.h"
#include "core/widgets/campos.h"
#include "core/widgets/dialogo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

UnidadesDialog::UnidadesDialog(const QString &medicamento, QWidget *parent)
    : MarcoDialogo(QStringLiteral("Reponer ") + medicamento, parent)
{
    setObjectName(QStringLiteral("dialogoUnidades"));
    // The title contains the medicine's name, and plain text keeps characters such as "<" in it
    // from being taken as markup.
    titulo()->setTextFormat(Qt::PlainText);
    QVBoxLayout *col = cuerpo();

    campo_ = new CampoTexto(QStringLiteral("Unidades que llegaron"), OpcionesCampoTexto {.teclado = Teclado::Numero});
    campo_->setObjectName(QStringLiteral("campoUnidades"));
    if (auto *linea = qobject_cast<QLineEdit *>(campo_->editor()))
        linea->setPlaceholderText(QStringLiteral("Ej.: 30"));
    col->addWidget(campo_);

    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("errorUnidades"));
    error_->setWordWrap(true);
    AppTheme::darRol(error_, {}, QStringLiteral("error"));
    error_->hide();
    col->addWidget(error_);

    const QList<QPushButton *> botones = acciones({{QStringLiteral("Cancelar"), Cancelar, "cancelarUnidades"},
                                                   {QStringLiteral("Sumar"), Confirmar, "sumarUnidades"}});
    cancelar_ = botones.first();
    sumar_ = botones.last();
    // The return key in the field confirms nothing: no button is the dialog's default.
    sumar_->setDefault(false);
    connect(sumar_, &QPushButton::clicked, this, &UnidadesDialog::confirmar);
    // Editing the text hides the reason, so it does not linger beside a value it no longer
    // describes.
    connect(campo_, &CampoTexto::textChanged, error_, &QWidget::hide);
    setMinimumWidth(360);
    campo_->editor()->setFocus();
}

void UnidadesDialog::confirmar()
{
    const MontoTecleado n = leerMontoTecleado(campo_->text());
    // Text that gives no value and a value of zero or less both end here with the dialog open. The
    // reader's own message is used for Punto and Excede, a fixed hint for NoEsNumero, and the
    // remaining cases, zero among them, ask for a number above 0.
    if (!n.centesimos || *n.centesimos <= 0) {
        // What to type instead: letters or signs ("diez", "1e308") are not a count at all.
        const bool explica = n.falla == MontoTecleado::Falla::Punto || n.falla == MontoTecleado::Falla::Excede;
        error_->setText(explica ? n.mensaje()
                        : n.falla == MontoTecleado::Falla::NoEsNumero
                                ? QStringLiteral("Escribí solo números, como 30 o 12,5.")
                                : QStringLiteral("Poné un número mayor que 0."));
        error_->show();
        return;
    }
    // The value is held in hundredths, so 1250 becomes 12.5; the check above compares whole
    // numbers, before any rounding.
    unidades_ = double(*n.centesimos) / 100.0;
    accept();
}

QCoro::Task<std::optional<double>> pedirUnidades(QWidget *parent, QString medicamento)
{
    // The parent window may be destroyed during the wait and take the dialog with it, so the
    // pointer is tested again before each later use.
    QPointer<UnidadesDialog> d = new UnidadesDialog(medicamento, parent ? parent->window() : nullptr);
    const int r = co_await abrirDialogo(d, d->campo()->editor());
    std::optional<double> unidades;
    if (d && r == QDialog::Accepted)
        unidades = d->unidades();
    // Deleted only after unidades has been copied out; without this, a dialog under a living
    // parent would stay until that parent goes.
    if (d)
        d->deleteLater();
    co_return unidades;
}

QString textoCantidad(double valor)
{
    // A whole value loses its decimals, so 30.0 reads "30", while 12.5 goes to decimal. The cast
    // needs a value within the range of qint64.
    if (valor == std::round(valor))
        return QString::number(qint64(std::round(valor)));
    return decimal(valor, 1);
}
