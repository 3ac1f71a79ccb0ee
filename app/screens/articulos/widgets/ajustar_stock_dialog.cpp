/*
 * Asks for one stock movement and returns it as a signed quantity with a reason. The direction
 * comes from two exclusive buttons and the size from the text field, and confirmarAjuste joins
 * them. The dialog is accepted only after both fields pass, and resultado_ is filled just before
 * that, so cancelling leaves it empty.
 */
#include "screens/articulos/widgets/ajustar_stock_dialog.h"

#include "core/widgets/campos.h"
#include "screens/articulos/importe.h"
#include "core/widgets/dialogos.h"

#include <QButtonGroup>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AjustarStockDialog::AjustarStockDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ajustarStockDialog"));
    setWindowTitle(QStringLiteral("Ajustar stock"));
    auto *columna = new QVBoxLayout(this);
    columna->setSpacing(12);
    columna->addWidget(dialogos::titulo(QStringLiteral("Ajustar stock"), this));

    auto segmento = [this](const QString &texto, const QString &nombre) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nombre);
        b->setProperty("class", QStringLiteral("chip"));
        b->setCheckable(true);
        // Push buttons in a QDialog are auto-default, so Enter could press a segment and change
        // the direction instead of confirming.
        b->setAutoDefault(false);
        return b;
    };
    entrada_ = segmento(QStringLiteral("Entrada"), QStringLiteral("segmentoEntrada"));
    salida_ = segmento(QStringLiteral("Salida"), QStringLiteral("segmentoSalida"));
    auto *grupo = new QButtonGroup(this);
    grupo->setExclusive(true);
    grupo->addButton(entrada_);
    grupo->addButton(salida_);
    // An exclusive group may start with nothing checked; presetting the entry means there is
    // always a direction.
    entrada_->setChecked(true);
    auto *segmentos = new QHBoxLayout;
    segmentos->setSpacing(8);
    segmentos->addWidget(entrada_);
    segmentos->addWidget(salida_);
    segmentos->addStretch(1);
    columna->addLayout(segmentos);

    cantidad_ = new QLineEdit(this);
    cantidad_->setObjectName(QStringLiteral("ajusteCantidad"));
    cantidad_->setInputMethodHints(Qt::ImhDigitsOnly);
    columna->addWidget(conEtiqueta(QStringLiteral("Cantidad"), cantidad_));
    motivo_ = new QLineEdit(this);
    motivo_->setObjectName(QStringLiteral("ajusteMotivo"));
    columna->addWidget(conEtiqueta(QStringLiteral("Motivo (obligatorio)"), motivo_));

    confirmar_
            = dialogos::acciones(this, columna, QStringLiteral("Confirmar"), [this]() { confirmarAjuste(); });
    setFocusProxy(cantidad_);
    setMinimumWidth(360);
}

void AjustarStockDialog::confirmarAjuste()
{
    const std::optional<qint64> n = leerCantidad(cantidad_->text());
    // The sign belongs to the buttons, so a typed "-3" is refused here even though leerCantidad
    // reads it. Zero is refused too, since it would move nothing.
    if (!n || *n <= 0) {
        cantidad_->setFocus();
        return;
    }
    // Trimmed before the test, so a reason made only of spaces counts as empty.
    const QString nota = motivo_->text().trimmed();
    if (nota.isEmpty()) {
        motivo_->setFocus();
        return;
    }
    // Four units with the exit button checked give -4; with entry checked, 4.
    resultado_ = AjusteStock {salida_->isChecked() ? -*n : *n, nota};
    accept();
}

QCoro::Task<std::optional<AjusteStock>> AjustarStockDialog::pedir(QWidget *parent)
{
    auto *dialogo = new AjustarStockDialog(dialogos::ventana(parent));
    co_return co_await dialogos::esperar<AjustarStockDialog, AjusteStock>(dialogo);
}
