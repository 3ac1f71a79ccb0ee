/*
 * Wraps the app's content and asks a service, at start, on a timer and when the app comes back,
 * whether a newer build exists. The answer is kept in info_, and estado() weighs it against the
 * running build number. mostrar() then turns that state into a dismissible banner under the child,
 * a blocking view, or nothing. Every check goes through consultar(), which lets one run at a time,
 * and a check without an answer leaves both info_ and the screen as they were.
 */
#include "screens/actualizacion/actualizacion_gate.h"

#include "core/app_lifecycle.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/https_address.h"
#include "core/navigation/app_navigator.h"
#include "core/state/state.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/abrir_direccion.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/tras_cuadro.h"
#include "providers/actualizacion_providers.h"
#include "services/actualizacion_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// A label that shows at most `maxLines` lines, the last one cut with an ellipsis.
class LineaLimitada : public QLabel
{
public:
    // The label breaks its own lines in elide(), so QLabel's wrapping is off, and plain text keeps
    // the notes from being read as markup. The Ignored width policy lets the layout size the label
    // freely; otherwise a long line would ask for its whole width.
    LineaLimitada(int maxLines) : maxLines_(maxLines)
    {
        setWordWrap(false);
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    // The uncut text is kept apart from the text displayed, so a later, wider size can bring back
    // words that were cut.
    void setFullText(const QString &text)
    {
        full_ = text;
        elide();
    }
    const QString &fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        // Before the first layout the contents can have no width; 1 keeps the line width positive.
        const int width = qMax(1, contentsRect().width());
        const QFontMetrics metrics(font());
        QTextLayout layout(full_, font());
        layout.beginLayout();
        QStringList lines;
        for (int n = 0; n < maxLines_; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            if (n == maxLines_ - 1)
                lines << metrics.elidedText(full_.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            else
                lines << full_.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        const QString shown = lines.join(QLatin1Char('\n'));
        // Setting text asks the parent layout for a new pass, which can resize the label and come
        // back here; unchanged text ends that loop.
        if (shown != text())
            setText(shown);
        // Reserves the height of the lines produced, and of one line when there are none.
        setMinimumHeight(metrics.lineSpacing() * int(qMax<qsizetype>(1, lines.size())));
    }

    int maxLines_;
    QString full_;
};

QPushButton *textButton(const QString &text)
{
    auto *b = new QPushButton(text);
    b->setProperty("class", QStringLiteral("text"));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

ActualizacionGate::ActualizacionGate(int buildNumber, QWidget *child, QWidget *parent)
    : GatedBox(child, parent), buildNumber_(buildNumber), container_(state::Container::current()),
      timer_(new Ticker(
              kIntervalo, [this]() { consultar(); }, this))
{
    setObjectName(QStringLiteral("actualizacionGate"));
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->setStretch(0, 1); // the child takes the height a banner leaves

    connect(&AppLifecycle::instance(), &AppLifecycle::resumed, this, &ActualizacionGate::alVolver);
    timer_->start();
    // The check at start goes out once the first screen is drawn; until then it counts as under way.
    consultando_ = true;
    // The flag must be cleared before the call, or consultar() would take the first check as
    // already running and return.
    trasSuCuadro(this, [this]() {
        consultando_ = false;
        consultar();
    });
}

ActualizacionGate::~ActualizacionGate() = default;

// Resolved on first use and then reused: the container's shared service if a container was current
// when the gate was built, otherwise one of the gate's own.
const std::shared_ptr<ActualizacionService> &ActualizacionGate::servicio()
{
    if (!service_) {
        if (container_)
            service_ = container_->read(actualizacionServiceProvider);
        else
            service_ = std::make_shared<ActualizacionService>();
    }
    return service_;
}

// The banner, a strip under the child, is made when first shown.
void ActualizacionGate::hacerAviso()
{
    // mostrar() calls this before each showing; returning early keeps a single banner with its
    // buttons connected once.
    if (aviso_)
        return;
    aviso_ = new QWidget;
    avisoTitulo_ = new QLabel;
    avisoNotas_ = new LineaLimitada(2);
    aviso_->setObjectName(QStringLiteral("avisoActualizacion"));
    AppTheme::dark().applyTo(aviso_);
    avisoTitulo_->setObjectName(QStringLiteral("avisoTitulo"));
    avisoTitulo_->setTextFormat(Qt::PlainText);
    avisoTitulo_->setWordWrap(true);
    QFont titulo(AppTheme::fontFamily());
    titulo.setPixelSize(15);
    titulo.setWeight(QFont::DemiBold);
    avisoTitulo_->setFont(titulo);
    avisoNotas_->setObjectName(QStringLiteral("avisoNotas"));
    QFont notas(AppTheme::fontFamily());
    notas.setPixelSize(13);
    // Lines are measured with the label's font when text is set or the label resized, so the font
    // goes in before mostrar() supplies the notes.
    avisoNotas_->setFont(notas);
    avisoNotas_->setProperty("secondary", true);
    auto *masTarde = textButton(QStringLiteral("Más tarde"));
    masTarde->setObjectName(QStringLiteral("avisoMasTarde"));
    auto *actualizar = textButton(QStringLiteral("Actualizar"));
    actualizar->setObjectName(QStringLiteral("avisoActualizar"));
    connect(masTarde, &QPushButton::clicked, this, &ActualizacionGate::masTarde);
    connect(actualizar, &QPushButton::clicked, this, &ActualizacionGate::abrirDescarga);

    auto *avisoLayout = new QVBoxLayout(aviso_);
    avisoLayout->setContentsMargins(16, 10, 8, 4);
    avisoLayout->setSpacing(2);
    avisoLayout->addWidget(avisoTitulo_);
    avisoLayout->addWidget(avisoNotas_);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(masTarde);
    botones->addWidget(actualizar);
    avisoLayout->addLayout(botones);
    aviso_->hide();
    // The banner does not grow past its size hint, which leaves the spare height to the child.
    aviso_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    static_cast<QVBoxLayout *>(layout())->addWidget(aviso_);
}

EstadoActualizacion ActualizacionGate::estado() const
{
    return estadoActualizacion(info_, buildNumber_);
}

// Putting off a version silences that build alone: after dismissing build 41 the banner stays
// hidden for 41 and returns when the service reports 42. Reading info_ here relies on estado()
// giving disponible only when info_ is set.
bool ActualizacionGate::mostrarAviso() const
{
    return estado() == EstadoActualizacion::disponible && descartada_ != info_->ultimaBuild;
}

// Visibility is judged relative to the gate, so a banner that is shown counts even while the
// window itself is hidden.
QWidget *ActualizacionGate::aviso() const
{
    return aviso_ && aviso_->isVisibleTo(const_cast<ActualizacionGate *>(this)) ? aviso_ : nullptr;
}

QWidget *ActualizacionGate::obligatoria() const
{
    return blockingView();
}

void ActualizacionGate::consultar()
{
    if (consultando_)
        return;
    consultando_ = true;
    // Stamped when the attempt starts, so a failed check also counts towards the wait in
    // alVolver().
    ultimaConsulta_ = appClock().now();
    // The gate may be destroyed during the wait; this pointer then becomes null, which a plain one
    // would not reveal.
    QPointer<ActualizacionGate> self(this);
    const auto service = servicio();
    launch(this, [self, service]() -> QCoro::Task<> {
        std::optional<InfoVersion> info;
        try {
            info = co_await service->consultar();
        } catch (...) { }
        if (!AppNavigator::muestra(self))
            co_return;
        self->consultando_ = false;
        if (info) {
            self->info_ = std::move(info);
            self->mostrar();
        }
    });
}

void ActualizacionGate::alVolver()
{
    // A mandatory update is checked again at every return, so the block can lift promptly.
    // Otherwise a return checks only if none has started yet or the wait has passed. The empty
    // test comes before the time is read.
    if (estado() == EstadoActualizacion::obligatoria || !ultimaConsulta_
        || ultimaConsulta_->secsTo(appClock().now()) >= kEsperaAlVolverSegundos)
        consultar();
}

void ActualizacionGate::masTarde()
{
    // Recorded before mostrar(), which then finds this build dismissed and hides the banner.
    if (info_)
        descartada_ = info_->ultimaBuild;
    mostrar();
}

void ActualizacionGate::abrirDescarga()
{
    if (!info_)
        return;
    // The button that asked (on the blocking screen or in the banner) owns what is shown after.
    auto *boton = qobject_cast<QWidget *>(sender());
    // sender() is meaningful only during the click, so it is read before the coroutine starts; a
    // direct call falls back to the gate.
    QPointer<QWidget> desde(boton ? boton : this);
    const auto service = servicio();
    // Copied because a check finishing during the wait can replace info_.
    const QString url = info_->urlDescarga;
    launch(this, [desde, service, url]() -> QCoro::Task<> {
        const bool abierta = co_await service->abrirDescarga(url);
        if (abierta || !AppNavigator::muestra(desde))
            co_return;
        // A download address the browser did not take is offered to copy; any other is refused.
        if (isHttpsAddress(url))
            ofrecerDireccion(desde, url);
        else
            SnackBar::showMessage(desde, QStringLiteral("No se pudo abrir el enlace de descarga."));
    });
}

// Brings the screen in line with info_ and can be run again after any change. The banner is
// updated in place, while the blocking view is built anew with the current version and notes. A
// mandatory state fails mostrarAviso(), so the banner is hidden before the view goes up.
void ActualizacionGate::mostrar()
{
    if (mostrarAviso()) {
        hacerAviso();
        avisoTitulo_->setText(QStringLiteral("Hay una versión nueva: ") + info_->version);
        static_cast<LineaLimitada *>(avisoNotas_)->setFullText(info_->notas.value_or(QString()));
        avisoNotas_->setVisible(info_->notas.has_value());
        aviso_->show();
    } else if (aviso_) {
        aviso_->hide();
    }

    // Also the way out of a block: a later answer that no longer demands the update releases the
    // child.
    if (estado() != EstadoActualizacion::obligatoria) {
        unblock();
        return;
    }

    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("actualizacionObligatoria"));
    AppTheme::dark().applyTo(view);
    auto *pagina = new ColumnaCentrada(420,
                                       {.margenes = QMargins(24, 24, 24, 24),
                                        .desplazable = true,
                                        .vertical = ColumnaCentrada::Vertical::Centro});
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pagina);
    QVBoxLayout *col = pagina->column();

    auto *icono = new QLabel;
    icono->setAlignment(Qt::AlignCenter);
    icono->setPixmap(iconoPixmap(QStringLiteral("system_update"), QColor::fromRgba(AppColors::lavender), 56,
                                 devicePixelRatioF()));
    col->addWidget(icono);
    col->addSpacing(20);
    col->addWidget(
            AppTheme::label(QStringLiteral("Hay que actualizar la app"), TextRole::Title, Qt::AlignHCenter));
    col->addSpacing(12);
    col->addWidget(AppTheme::label(QStringLiteral("Para seguir usándola instalá la versión ") + info_->version
                                           + QStringLiteral(". Tus datos siguen guardados."),
                                   TextRole::Caption, Qt::AlignHCenter));
    // The notes appear here in full, unlike in the banner, which cuts them to two lines.
    if (info_->notas) {
        col->addSpacing(12);
        col->addWidget(AppTheme::label(*info_->notas, TextRole::Caption, Qt::AlignHCenter));
    }
    col->addSpacing(28);
    auto *descargar = new QPushButton(QStringLiteral("Descargar actualización"));
    descargar->setObjectName(QStringLiteral("descargarActualizacion"));
    descargar->setProperty("class", QStringLiteral("primary"));
    connect(descargar, &QPushButton::clicked, this, &ActualizacionGate::abrirDescarga);
    col->addWidget(descargar);
    col->addSpacing(12);
    auto *verificar = new QPushButton(QStringLiteral("Volver a verificar"));
    verificar->setObjectName(QStringLiteral("volverAVerificar"));
    verificar->setProperty("class", QStringLiteral("outlined"));
    // Pressing this while a check is under way does nothing, since consultar() returns at once.
    connect(verificar, &QPushButton::clicked, this, &ActualizacionGate::consultar);
    col->addWidget(verificar);

    block(view);
}
