#include "screens/articulos/widgets/actualizar_precios_masivo_dialog.h"

#include "core/form_values.h"
#include "core/theme/app_theme.h"
#include "core/widgets/campos.h"
#include "screens/articulos/importe.h"
#include "core/widgets/dialogos.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

ActualizarPreciosMasivoDialog::ActualizarPreciosMasivoDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("actualizarPreciosMasivoDialog"));
    setWindowTitle(QStringLiteral("Actualizar precios masivo"));
    auto *exterior = new QVBoxLayout(this);
    exterior->addWidget(dialogos::titulo(QStringLiteral("Actualizar precios masivo"), this));

    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(12);
    columna->addWidget(AppTheme::label(QStringLiteral("Sin marca ni rubro se aplica a todo el catálogo."),
                                       TextRole::Caption));
    marca_ = new QLineEdit;
    marca_->setObjectName(QStringLiteral("masivoMarca"));
    columna->addWidget(conEtiqueta(QStringLiteral("Marca (opcional)"), marca_));
    rubro_ = new QLineEdit;
    rubro_->setObjectName(QStringLiteral("masivoRubro"));
    columna->addWidget(conEtiqueta(QStringLiteral("Rubro (opcional)"), rubro_));
    campo_ = new QComboBox;
    campo_->setObjectName(QStringLiteral("masivoCampo"));
    campo_->addItem(QStringLiteral("Precio de venta"), QStringLiteral("precio_venta"));
    campo_->addItem(QStringLiteral("Precio de costo"), QStringLiteral("precio_costo"));
    columna->addWidget(conEtiqueta(QStringLiteral("Campo"), campo_));
    tipo_ = new QComboBox;
    tipo_->setObjectName(QStringLiteral("masivoTipo"));
    tipo_->addItem(QStringLiteral("Porcentaje (%)"), QStringLiteral("porcentaje"));
    tipo_->addItem(QStringLiteral("Monto fijo ($)"), QStringLiteral("monto"));
    columna->addWidget(conEtiqueta(QStringLiteral("Tipo"), tipo_));
    valor_ = new QLineEdit;
    valor_->setObjectName(QStringLiteral("masivoValor"));
    valor_->setPlaceholderText(QStringLiteral("Ej: 10 para +10%, -10 para -10%"));
    valor_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    columna->addWidget(conEtiqueta(QStringLiteral("Valor"), valor_));
    error_ = AppTheme::label(QString(), TextRole::Error);
    error_->setObjectName(QStringLiteral("masivoError"));
    error_->setWordWrap(true);
    error_->hide();
    columna->addWidget(error_);
    connect(valor_, &QLineEdit::textEdited, error_, &QWidget::hide);
    connect(tipo_, &QComboBox::currentIndexChanged, error_, &QWidget::hide);
    columna->addStretch(1);

    auto *desplazable = new QScrollArea;
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidget(contenido);
    exterior->addWidget(desplazable, 1);

    aplicar_ = dialogos::acciones(this, exterior, QStringLiteral("Aplicar"), [this]() { _aplicar(); });
    setFocusProxy(valor_);
    setMinimumWidth(380);
}

std::optional<qint64> ActualizarPreciosMasivoDialog::valorDe(const QString &texto, const QString &tipo)
{
    if (motivoDe(texto, tipo))
        return std::nullopt;
    const qint64 n = texto.trimmed().toLongLong();
    return tipo == QLatin1String("monto") ? n * 100 : n;
}

std::optional<QString> ActualizarPreciosMasivoDialog::motivoDe(const QString &texto, const QString &tipo)
{
    static const QRegularExpression entero(QStringLiteral(R"(^[+-]?\d{1,18}$)"));
    const QString t = texto.trimmed();
    bool ok = false;
    const qint64 n = entero.match(t).hasMatch() ? t.toLongLong(&ok) : 0;
    if (!ok || n == 0)
        return QStringLiteral("Ingresá un número entero distinto de 0.");
    if (tipo == QLatin1String("monto")) {
        qint64 centavos = 0;
        if (__builtin_mul_overflow(n, qint64(100), &centavos) || centavos > kImporteMaximo || centavos < -kImporteMaximo)
            return QStringLiteral("El monto es demasiado grande.");
        return std::nullopt;
    }
    // A percentage of -100 or below would leave prices at $0 or less.
    if (n <= -100 || n > kMaximoPorcentaje)
        return QStringLiteral("El porcentaje va de -99 a %1.").arg(kMaximoPorcentaje);
    return std::nullopt;
}

void ActualizarPreciosMasivoDialog::_aplicar()
{
    const QString tipo = tipo_->currentData().toString();
    const std::optional<qint64> valor = valorDe(valor_->text(), tipo);
    if (!valor) {
        error_->setText(motivoDe(valor_->text(), tipo).value_or(QString()));
        error_->show();
        valor_->setFocus();
        return;
    }
    resultado_ = CambioPrecios {.campo = campo_->currentData().toString(),
                                .marca = textoONull(marca_->text()),
                                .rubro = textoONull(rubro_->text()),
                                .tipo = tipo,
                                .valor = *valor};
    accept();
}

QCoro::Task<std::optional<CambioPrecios>> ActualizarPreciosMasivoDialog::pedir(QWidget *parent)
{
    auto *dialogo = new ActualizarPreciosMasivoDialog(dialogos::ventana(parent));
    co_return co_await dialogos::esperar<ActualizarPreciosMasivoDialog, CambioPrecios>(dialogo);
}
