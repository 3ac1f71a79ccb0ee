#include "screens/residentes/widgets/tarjeta_incidencia.h"
#include "core/formato.h"

#include "core/theme/app_theme.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/json/json.h"
#include "core/navigation/app_navigator.h"
#include "core/network/validation_errors.h"
#include "core/theme/app_colors.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "providers/quelvara_providers.h"
#include "screens/residentes/widgets/anotaciones.h"
#include "screens/residentes/widgets/pestana_clinica.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString rgba(const QColor &c, int alfa)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alfa);
}

QPushButton *botonTexto(const QString &texto, const char *nombre)
{
    auto *b = new QPushButton(texto);
    b->setObjectName(QLatin1String(nombre));
    b->setProperty("class", QStringLiteral("text"));
    return b;
}

} // namespace

QWidget *chipEstado(const QString &icono, const QColor &color, const QString &texto, QWidget *parent)
{
    auto *chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("chipEstado"));
    AppTheme::darRol(chip, QStringLiteral("chip"), AppTheme::nombreTono(color));
    auto *fila = new QHBoxLayout(chip);
    fila->setContentsMargins(8, 3, 10, 3);
    fila->setSpacing(4);
    auto *i = new QLabel;
    i->setPixmap(iconoPixmap(icono, color, 16, chip->devicePixelRatioF()));
    fila->addWidget(i);
    auto *t = new QLabel(texto);
    t->setObjectName(QStringLiteral("chipTexto"));
    t->setTextFormat(Qt::PlainText);
    fila->addWidget(t);
    return chip;
}

TarjetaIncidencia::TarjetaIncidencia(const IncidenciaModel &inc, std::function<void()> alCambiar,
                                     bool mostrarResidente, QWidget *parent)
    : QFrame(parent), incidencia_(inc), alCambiar_(std::move(alCambiar))
{
    setObjectName(QStringLiteral("tarjetaIncidencia"));
    const QColor color = colorGravedad(inc.gravedad);
    const bool resuelta = inc.resueltaAt.has_value();
    const QString borde = resuelta ? QColor::fromRgba(AppColors::border).name() : rgba(color, 128);
    setProperty("bordeIncidencia", borde);
    AppTheme::darRol(this, QStringLiteral("tarjetaBlanca"), resuelta ? QString() : AppTheme::nombreTono(color));

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 10);
    col->setSpacing(6);

    auto *cabecera = new Flujo(8);
    if (mostrarResidente && inc.residente && !inc.residente->isEmpty())
        cabecera->addWidget(textoNegrita(*inc.residente, "incidenciaResidente"));
    cabecera->addWidget(textoNegrita(etiquetaDe(tiposIncidencia(), inc.tipo).value_or(inc.tipo), "incidenciaTipo"));
    auto *gravedad = new QLabel(inc.gravedad);
    gravedad->setObjectName(QStringLiteral("incidenciaGravedad"));
    gravedad->setTextFormat(Qt::PlainText);
    AppTheme::darRol(gravedad, QStringLiteral("insignia"), AppTheme::nombreTono(color));
    cabecera->addWidget(gravedad);
    cabecera->addWidget(textoCuando(inc.ocurridaAt, inc.autor, "incidenciaHora"));
    col->addLayout(cabecera);

    auto *descripcion = new QLabel(inc.descripcion);
    descripcion->setObjectName(QStringLiteral("incidenciaDescripcion"));
    descripcion->setTextFormat(Qt::PlainText);
    descripcion->setWordWrap(true);
    col->addWidget(descripcion);
    if (inc.acciones) {
        auto *acciones = new QLabel(QStringLiteral("Qué se hizo: ") + *inc.acciones);
        acciones->setObjectName(QStringLiteral("incidenciaAcciones"));
        acciones->setTextFormat(Qt::PlainText);
        acciones->setWordWrap(true);
        acciones->setProperty("secondary", true);
        col->addWidget(acciones);
    }

    auto *pie = new Flujo(8);
    const QColor verde = QColor::fromRgba(AppColors::success);
    const QColor rojo = QColor::fromRgba(AppColors::error);
    pie->addWidget(inc.familiaAvisada ? chipEstado(QStringLiteral("check"), verde, QStringLiteral("Familia avisada"))
                                      : chipEstado(QStringLiteral("close"), rojo,
                                                   QStringLiteral("Falta avisar a la familia")));
    if (inc.fotos >= 1)
        pie->addWidget(chipEstado(QStringLiteral("photo"), QColor::fromRgba(AppColors::muted),
                                  cantidad(inc.fotos, QStringLiteral("foto"), QStringLiteral("fotos"))));
    if (resuelta)
        pie->addWidget(chipEstado(QStringLiteral("task_alt"), verde,
                                  QStringLiteral("Resuelta ") + fechaCorta(*inc.resueltaAt)));
    if (!resuelta && !inc.familiaAvisada) {
        auto *avisar = botonTexto(QStringLiteral("Marcar familia avisada"), "marcarFamiliaAvisada");
        connect(avisar, &QPushButton::clicked, this, &TarjetaIncidencia::marcarFamiliaAvisada);
        pie->addWidget(avisar);
    }
    if (!resuelta) {
        auto *resolver = botonTexto(QStringLiteral("Marcar resuelta"), "marcarResuelta");
        connect(resolver, &QPushButton::clicked, this, &TarjetaIncidencia::marcarResuelta);
        pie->addWidget(resolver);
    }
    col->addLayout(pie);
}

void TarjetaIncidencia::marcarFamiliaAvisada()
{
    cambiar(Json {{"familia_avisada", true}});
}

void TarjetaIncidencia::marcarResuelta()
{
    cambiar(Json {{"resuelta_at", fechaIso(appClock().now().date()).toStdString()}});
}

void TarjetaIncidencia::cambiar(Json cambio)
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    auto repo = contenedor->read(quelvaraRepositoryProvider);
    const QString id = incidencia_.id;
    QPointer<TarjetaIncidencia> self(this);
    launch(this, [self, repo, id, cambio = std::move(cambio)]() -> QCoro::Task<> {
        QCoro::Task<bool> envio = enviarOAvisar(self.data(), repo->editarIncidencia(id, cambio),
                                                QStringLiteral("No se pudo actualizar la incidencia: "));
        if (!co_await std::move(envio))
            co_return;
        if (self && self->alCambiar_)
            self->alCambiar_();
    });
}
