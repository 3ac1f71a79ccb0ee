/*
 * Asks how many units of a medicine arrived and returns the number to the awaiting caller. The
 * typed text is parsed into whole hundredths, and confirmar() accepts the dialog only for a
 * positive amount, so pedirUnidades() takes the stored value only after an accept. The last
 * function turns such a quantity into text.
 */
#include "screens/residentes/widgets/pedir_unidades.h"
#include "core/formato.h"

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

DialogoUnidades::DialogoUnidades(const QString &medicamento, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dialogoUnidades"));
    const QString titulo = QStringLiteral("Reponer ") + medicamento;
    setWindowTitle(titulo);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(12);
    auto *t = new QLabel(titulo);
    t->setObjectName(QStringLiteral("tituloDialogo"));
    t->setTextFormat(Qt::PlainText);
    t->setWordWrap(true);
    AppTheme::darRol(t, QStringLiteral("tituloDialogo"));
    col->addWidget(t);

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

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    cancelar_ = new QPushButton(QStringLiteral("Cancelar"));
    cancelar_->setObjectName(QStringLiteral("cancelarUnidades"));
    cancelar_->setProperty("class", QStringLiteral("text"));
    sumar_ = new QPushButton(QStringLiteral("Sumar"));
    sumar_->setObjectName(QStringLiteral("sumarUnidades"));
    sumar_->setProperty("class", QStringLiteral("primary"));
    // The return key in the field confirms nothing: no button is the dialog's default.
    for (QPushButton *b : {cancelar_, sumar_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        botones->addWidget(b);
    }
    col->addLayout(botones);
    connect(cancelar_, &QPushButton::clicked, this, &QDialog::reject);
    connect(sumar_, &QPushButton::clicked, this, &DialogoUnidades::confirmar);
    // Any edit hides the message of the last attempt, which no longer describes what the field
    // holds.
    connect(campo_, &CampoTexto::textChanged, error_, &QWidget::hide);
    setMinimumWidth(360);
    campo_->editor()->setFocus();
}

// Refused input shows a message and leaves the dialog open with the text as typed.
void DialogoUnidades::confirmar()
{
    const MontoTecleado n = leerMontoTecleado(campo_->text());
    // A text that cannot be read has no value at all, so that is tested before the number is used;
    // zero and negative amounts are refused too.
    if (!n.centesimos || *n.centesimos <= 0) {
        // For these two failures the parser's own message is shown; every other refusal, zero
        // included, gets the general sentence.
        const bool explica = n.falla == MontoTecleado::Falla::Punto || n.falla == MontoTecleado::Falla::Excede;
        error_->setText(explica ? n.mensaje() : QStringLiteral("Poné un número mayor que 0."));
        error_->show();
        return;
    }
    // The parser counts in hundredths: 250 becomes 2.5 units and 3000 becomes 30.
    unidades_ = double(*n.centesimos) / 100.0;
    accept();
}

QCoro::Task<std::optional<double>> pedirUnidades(QWidget *parent, QString medicamento)
{
    QPointer<DialogoUnidades> d = new DialogoUnidades(medicamento, parent ? parent->window() : nullptr);
    const int r = co_await abrirDialogo(d, d->campo()->editor());
    std::optional<double> unidades;
    // The value is copied out before the dialog is released. Cancelling, or the dialog being
    // destroyed while awaited, leaves the result empty.
    if (d && r == QDialog::Accepted)
        unidades = d->unidades();
    if (d)
        d->deleteLater();
    co_return unidades;
}

// Writes whole quantities without decimals, so 30.0 gives "30", and passes others such as 2.5 to
// decimal().
QString _n(double valor)
{
    if (valor == std::round(valor))
        return QString::number(qint64(std::round(valor)));
    return decimal(valor, 1);
}
