/*
 * Collects one bulk price change, checks it and asks for confirmation before giving it back.
 * aplicarPrecios takes the number from valorDe, which relies on motivoDe for every refusal, so the
 * value and the message shown cannot disagree. A valid value becomes a CambioPrecios,
 * textoPregunta puts it into words, and only a yes stores it in resultado_ and accepts the dialog.
 * preguntando_ blocks a second question while one is open.
 */
#include "screens/articulos/widgets/actualizar_precios_masivo_dialog.h"

#include "core/async.h"
#include "core/form_values.h"
#include "core/formato.h"
#include "core/theme/app_theme.h"
#include "core/widgets/campos.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/dialogos.h"
#include "screens/articulos/importe.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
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
    // The item data, not the visible text, is what goes into the change and what the code
    // compares, so labels can be reworded freely but these keys cannot.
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
    // textEdited fires only for the user's typing, not for setText, so the reason stays until the
    // value is really edited.
    connect(valor_, &QLineEdit::textEdited, error_, &QWidget::hide);
    // A reason belongs to one type: "1.500" is refused as a percentage but reads as an amount, so
    // switching type drops the old message.
    connect(tipo_, &QComboBox::currentIndexChanged, error_, &QWidget::hide);
    columna->addStretch(1);

    // Only the fields scroll; the title and the buttons sit in the outer layout and stay in view
    // when the window is short.
    auto *desplazable = new QScrollArea;
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidget(contenido);
    exterior->addWidget(desplazable, 1);

    aplicar_ = dialogos::acciones(this, exterior, QStringLiteral("Aplicar"), [this]() { aplicarPrecios(); });
    setFocusProxy(valor_);
    setMinimumWidth(380);
}

namespace {

// A typed value's sign and the rest: "-1.500" is (-1, "1.500"), "+5" is (1, "5").
std::pair<int, QString> conSignoMasivo(const QString &texto)
{
    QString t = texto.trimmed();
    int signo = 1;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        signo = t.startsWith(u'-') ? -1 : 1;
        t = t.mid(1);
    }
    return {signo, t};
}

} // namespace

// The unit depends on the type: "-10" as a percentage gives -10, while "-200" as an amount gives
// -20000 cents. Any type other than "monto" is read as a percentage.
std::optional<qint64> ActualizarPreciosMasivoDialog::valorDe(const QString &texto, const QString &tipo)
{
    // This check is what makes the dereference below valid: motivoDe refuses every amount that has
    // no cents.
    if (motivoDe(texto, tipo))
        return std::nullopt;
    if (tipo == QLatin1String("monto")) {
        // The sign is split off and multiplied back in, so the amount reader gets only the digits
        // and separators: "-1.500" becomes -1 times 150000.
        const auto [signo, resto] = conSignoMasivo(texto);
        return signo * *leerMontoTecleado(resto, kImporteMaximo).centesimos;
    }
    return texto.trimmed().toLongLong();
}

std::optional<QString> ActualizarPreciosMasivoDialog::motivoDe(const QString &texto, const QString &tipo)
{
    if (tipo == QLatin1String("monto")) {
        const MontoTecleado m = leerMontoTecleado(conSignoMasivo(texto).second, kImporteMaximo);
        // Tested first so that a number over the limit gets its own reason instead of the one for
        // text that does not read.
        if (m.falla == MontoTecleado::Falla::Excede)
            return QStringLiteral("El monto es demasiado grande.");
        if (!m.centesimos || *m.centesimos == 0)
            return QStringLiteral("Ingresá un monto distinto de 0, en pesos enteros: por ejemplo 1.500 o -200.");
        // The value is in cents, so whole pesos are multiples of 100: "1.500" is 150000 and
        // passes, "1.500,50" is 150050 and leaves 50.
        if (*m.centesimos % 100 != 0)
            return QStringLiteral("El monto va en pesos enteros, sin centavos: por ejemplo 1.500.");
        return std::nullopt;
    }
    // Eighteen digits always fit in a qint64, so the conversion cannot overflow. The pattern also
    // refuses separators and decimals, such as "1.500" or "10,5".
    static const QRegularExpression entero(QStringLiteral(R"(^[+-]?\d{1,18}$)"));
    const QString t = texto.trimmed();
    bool ok = false;
    // Text that does not match leaves ok false, so an empty field and "abc" end in the same
    // refusal as 0.
    const qint64 n = entero.match(t).hasMatch() ? t.toLongLong(&ok) : 0;
    if (!ok || n == 0)
        return QStringLiteral("Ingresá un número entero distinto de 0.");
    // A percentage of -100 or below would leave prices at $0 or less.
    if (n <= -100 || n > kMaximoPorcentaje)
        return QStringLiteral("El porcentaje va de -99 a %1.").arg(kMaximoPorcentaje);
    return std::nullopt;
}

QString ActualizarPreciosMasivoDialog::textoPregunta(const CambioPrecios &c)
{
    const bool sube = c.valor > 0;
    // The verb carries the direction, so the figure is shown without its sign: -10 reads "bajar un
    // 10 %".
    const qint64 cuanto = c.valor < 0 ? -c.valor : c.valor;
    const QString precio = c.campo == QLatin1String("precio_costo") ? QStringLiteral("precio de costo")
                                                                    : QStringLiteral("precio de venta");
    const auto entre = [](const QString &t) -> QString { return QStringLiteral("\"") + t + QStringLiteral("\""); };
    QString alcance;
    // Both filters are tested together first; with the single cases ahead, a change limited by
    // brand and category would be described as wider than it is.
    if (c.marca && c.rubro)
        alcance = QStringLiteral("de los artículos de la marca ") + entre(*c.marca) + QStringLiteral(" y el rubro ")
                + entre(*c.rubro);
    else if (c.marca)
        alcance = QStringLiteral("de los artículos de la marca ") + entre(*c.marca);
    else if (c.rubro)
        alcance = QStringLiteral("de los artículos del rubro ") + entre(*c.rubro);
    else
        alcance = QStringLiteral("de todo el catálogo");
    // Amounts are worded apart because valor is then in cents and must be formatted as pesos.
    if (c.tipo == QLatin1String("monto"))
        return QStringLiteral("Vas a ") + (sube ? QStringLiteral("sumar ") : QStringLiteral("restar "))
                + pesosDeCentavos(cuanto) + QStringLiteral(" al ") + precio + u' ' + alcance + u'.';
    // The number is filled in before the scope is appended, so a "%1" inside a typed brand stays
    // as text.
    return QStringLiteral("Vas a ") + (sube ? QStringLiteral("subir") : QStringLiteral("bajar"))
            + QStringLiteral(" un %1 % el ").arg(cuanto) + precio + u' ' + alcance + u'.';
}

void ActualizarPreciosMasivoDialog::aplicarPrecios()
{
    // The button can fire again while the question is open; without this a second question would
    // start.
    if (preguntando_)
        return;
    const QString tipo = tipo_->currentData().toString();
    const std::optional<qint64> valor = valorDe(valor_->text(), tipo);
    if (!valor) {
        // valorDe gives none only when motivoDe has a reason for the same text and type, so the
        // empty fallback is not reached.
        error_->setText(motivoDe(valor_->text(), tipo).value_or(QString()));
        error_->show();
        valor_->setFocus();
        return;
    }
    // The change is fixed before the question, so what the user confirms is exactly what is
    // returned, whatever happens to the fields meanwhile.
    const CambioPrecios cambio {.campo = campo_->currentData().toString(),
                                .marca = textoONull(marca_->text()),
                                .rubro = textoONull(rubro_->text()),
                                .tipo = tipo,
                                .valor = *valor};
    // It touches many articles at once (the whole catalogue without brand nor category): it asks.
    preguntando_ = true;
    // The dialog may be destroyed while the question waits for its answer, so the task holds it
    // weakly and checks it before touching it.
    QPointer<ActualizarPreciosMasivoDialog> self(this);
    launch(this, [self, cambio]() -> QCoro::Task<> {
        const bool si = co_await preguntar(self, QStringLiteral("Actualizar precios"), textoPregunta(cambio),
                                           QStringLiteral("Aplicar"));
        if (!self)
            co_return;
        // Cleared for both answers: after a no the dialog stays open with its values and can be
        // applied again.
        self->preguntando_ = false;
        if (!si)
            co_return;
        // Stored before accept(), so the result is already in place when the dialog finishes.
        // Closing it any other way leaves resultado_ empty.
        self->resultado_ = cambio;
        self->accept();
    });
}

QCoro::Task<std::optional<CambioPrecios>> ActualizarPreciosMasivoDialog::pedir(QWidget *parent)
{
    auto *dialogo = new ActualizarPreciosMasivoDialog(dialogos::ventana(parent));
    co_return co_await dialogos::esperar<ActualizarPreciosMasivoDialog, CambioPrecios>(dialogo);
}
