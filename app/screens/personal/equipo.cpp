#include "screens/personal/equipo.h"

#include "core/theme/app_theme.h"
#include "core/async.h"
#include "core/form_values.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/theme/app_colors.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/desplazable.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vaciar.h"
#include "core/widgets/vista_asincrona.h"
#include "models/quelvara_model.h"
#include "providers/personal_providers.h"
#include "screens/personal/personal_form_screen.h"
#include "screens/residentes/residentes_screen.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A plain text label with a text role and a tone of the theme.
QLabel *texto(const QString &t, const QString &rol, const QString &tono = {})
{
    auto *l = new QLabel(t);
    l->setTextFormat(Qt::PlainText);
    AppTheme::darRol(l, rol, tono);
    return l;
}

QPushButton *segmento(const QString &t, const char *nombre)
{
    auto *b = new QPushButton(t);
    b->setObjectName(QLatin1String(nombre));
    b->setProperty("class", QStringLiteral("chip"));
    b->setCheckable(true);
    return b;
}

} // namespace

// ---- card ----

Equipo::Tarjeta::Tarjeta(const PersonalModel &persona, bool admin, std::function<void()> alTocar, QWidget *parent)
    : QFrame(parent), persona_(persona), alTocar_(std::move(alTocar))
{
    setObjectName(QStringLiteral("tarjetaPersonal"));
    setProperty("card", true);
    setProperty("static", !alTocar_);
    setFixedWidth(kAncho);
    if (alTocar_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    setAccessibleName(persona.nombre);

    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(14, 12, 10, 12);
    fila->setSpacing(12);
    avatar_ = new AvatarResidente(persona.nombre, 22, !persona.activo);
    fila->addWidget(avatar_, 0, Qt::AlignTop);

    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    const QString gris = QStringLiteral("gris");
    auto *nombre = texto(persona.nombre, QStringLiteral("tituloSeccion"));
    nombre->setObjectName(QStringLiteral("tarjetaNombre"));
    nombre->setWordWrap(true);
    col->addWidget(nombre);
    col->addWidget(texto(persona.puesto, {}, gris));
    if (admin) {
        auto linea = [&](const QString &t, const QString &color) {
            auto *l = texto(t, QStringLiteral("pequena"), color);
            lineas_ << l;
            col->addWidget(l);
        };
        if (persona.antiguedad)
            linea(QStringLiteral("Antigüedad: ") + textoAntiguedad(persona.antiguedad), gris);
        if (persona.sueldoBase)
            linea(QStringLiteral("Sueldo: ") + pesos(*persona.sueldoBase), gris);
        if (!persona.activo && persona.fechaBaja)
            linea(QStringLiteral("Baja: ") + fechaCorta(*persona.fechaBaja),
                  QStringLiteral("error"));
    }
    col->addStretch(1);
    fila->addLayout(col, 1);

    if (persona.telefono && !persona.telefono->trimmed().isEmpty()) {
        const QString tel = *persona.telefono;
        whatsapp_ = new BotonIcono(QStringLiteral("chat"), QColor(0x25, 0xA8, 0x5A), QStringLiteral("WhatsApp"), 22);
        whatsapp_->setObjectName(QStringLiteral("whatsapp"));
        connect(whatsapp_, &QToolButton::clicked, this, [tel]() {
            launch(nullptr, [tel]() -> QCoro::Task<> { co_await appservices::urlLauncher().open(direccionWhatsapp(tel)); });
        });
        fila->addWidget(whatsapp_, 0, Qt::AlignTop);
    }
}

QStringList Equipo::Tarjeta::lineas() const
{
    QStringList t;
    for (const QLabel *l : lineas_)
        t << l->text();
    return t;
}

void Equipo::Tarjeta::mouseReleaseEvent(QMouseEvent *event)
{
    if (alTocar_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        alTocar_();
    QFrame::mouseReleaseEvent(event);
}

void Equipo::Tarjeta::keyPressEvent(QKeyEvent *event)
{
    if (alTocar_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        alTocar_();
        return;
    }
    QFrame::keyPressEvent(event);
}

// ---- tab ----

Equipo::Equipo(bool admin, QWidget *parent) : QWidget(parent), admin_(admin)
{
    setObjectName(QStringLiteral("Equipo"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    if (admin_) {
        activos_ = segmento(QStringLiteral("Activos"), "segmentoActivos");
        dadosDeBaja_ = segmento(QStringLiteral("Dados de baja"), "segmentoBajas");
        auto *grupo = new QButtonGroup(this);
        grupo->addButton(activos_);
        grupo->addButton(dadosDeBaja_);
        activos_->setChecked(true);
        connect(activos_, &QPushButton::clicked, this, [this]() { setBajas(false); });
        connect(dadosDeBaja_, &QPushButton::clicked, this, [this]() { setBajas(true); });
        auto *fila = new QHBoxLayout;
        fila->setContentsMargins(16, 16, 16, 0);
        fila->setSpacing(8);
        fila->addWidget(activos_);
        fila->addWidget(dadosDeBaja_);
        fila->addStretch(1);
        columna->addLayout(fila);
    }

    contenido_ = new QWidget;
    auto *c = new QVBoxLayout(contenido_);
    c->setContentsMargins(16, 16, 16, 80);
    vacio_ = new QLabel;
    vacio_->setObjectName(QStringLiteral("equipoVacio"));
    vacio_->setAlignment(Qt::AlignCenter);
    vacio_->setProperty("secondary", true);
    vacio_->hide();
    tarjetasCaja_ = new QWidget;
    flujo_ = new Flujo(12, tarjetasCaja_);
    c->addWidget(vacio_);
    c->addWidget(tarjetasCaja_);
    c->addStretch(1);
    hueco_ = nuevoDesplazable(contenido_);

    vista_ = new VistaAsincrona(hueco_, QStringLiteral("No pudimos cargar el personal."));
    columna->addWidget(vista_, 1);

    if (admin_) {
        sumar_ = new QPushButton(QStringLiteral("Sumar persona"), this);
        sumar_->setObjectName(QStringLiteral("sumarPersona"));
        sumar_->setProperty("class", QStringLiteral("primary"));
        sumar_->setIcon(QIcon(iconoPixmap(QStringLiteral("person_add"), Qt::white, 20)));
        sumar_->adjustSize();
        connect(sumar_, &QPushButton::clicked, this, [this]() { _abrir(std::nullopt); });
    }
    mirar();
}

Equipo::~Equipo() = default;

void Equipo::setBajas(bool bajas)
{
    if (!admin_)
        return; // the dismissed staff are for administrators only
    if (activos_) {
        activos_->setChecked(!bajas);
        dadosDeBaja_->setChecked(bajas);
    }
    if (bajas == bajas_)
        return;
    bajas_ = bajas;
    mirar();
}

void Equipo::mirar()
{
    vista_->mostrar(personalProvider(bajas_), [this](const QList<PersonalModel> &lista) { dibujar(lista); });
}

QList<Equipo::Tarjeta *> Equipo::tarjetas() const
{
    return tarjetasCaja_->findChildren<Tarjeta *>(Qt::FindDirectChildrenOnly);
}

void Equipo::dibujar(const QList<PersonalModel> &lista)
{
    vaciarLayout(flujo_);
    vacio_->setText(bajas_ ? QStringLiteral("No hay personal dado de baja.")
                           : QStringLiteral("Todavía no cargaste al personal."));
    vacio_->setVisible(lista.isEmpty());
    for (const PersonalModel &p : lista) {
        std::function<void()> tocar;
        if (admin_)
            tocar = [this, p]() { _abrir(p); };
        flujo_->addWidget(new Tarjeta(p, admin_, std::move(tocar)));
    }
}

void Equipo::_abrir(std::optional<PersonalModel> persona)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    QPointer<Equipo> self(this);
    QPointer<state::Container> c(state::Container::current());
    auto *pagina = new PersonalFormScreen(std::move(persona));
    launch(this, [nav = QPointer<AppNavigator>(nav), pagina, self, c]() -> QCoro::Task<> {
        QCoro::Task<QVariant> espera = nav->pushForResult(pagina);
        const QVariant resultado = co_await std::move(espera);
        if (!c || resultado != QVariant(true))
            co_return;
        c->invalidate(personalProvider(false));
        c->invalidate(personalProvider(true));
        c->invalidate(grillaTurnosProvider);
    });
}

void Equipo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    colocarBoton();
}

void Equipo::colocarBoton()
{
    if (!sumar_)
        return;
    sumar_->adjustSize();
    sumar_->move(width() - sumar_->width() - 24, height() - sumar_->height() - 24);
    sumar_->raise();
}
