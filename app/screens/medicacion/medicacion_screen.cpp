#include "screens/medicacion/medicacion_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/form_values.h"
#include "core/navigation/app_navigator.h"
#include "core/network/validation_errors.h"
#include "core/platform/app_services.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/campos.h"
#include "core/widgets/desplazable.h"
#include "core/widgets/espera_dialogo.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vaciar.h"
#include "core/widgets/vista_asincrona.h"
#include "providers/auth_providers.h"
#include "providers/quelvara_providers.h"
#include "screens/camas/widgets/comunes.h"
#include "screens/residentes/residente_screen.h"
#include "screens/residentes/widgets/pedir_unidades.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr QRgb kVioleta = AppColors::purple;
constexpr QRgb kVerde = AppColors::success;
constexpr QRgb kAmbar = AppColors::warning;
constexpr QRgb kRojo = AppColors::error;
constexpr QRgb kGrisMedicacion = AppColors::muted;
const QString kClinica = QStringLiteral("ver_historia_clinica");

QDate hoy()
{
    return appClock().now().toLocalTime().date();
}

// A label that runs an action when clicked.
class EnlaceTexto : public QLabel
{
public:
    EnlaceTexto(const QString &t, std::function<void()> accion) : QLabel(t), accion_(std::move(accion))
    {
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && accion_) {
            auto a = accion_;
            a();
        }
    }

private:
    std::function<void()> accion_;
};

void abrirResidenteMedicacion(QWidget *desde, const QString &id)
{
    if (AppNavigator *nav = AppNavigator::of(desde))
        nav->push(new ResidenteScreen(id));
}

} // namespace

// ---- figure tile ----

_Cifra::_Cifra(const QString &etiqueta, const QString &valor, const QColor &color, const QString &icono, QWidget *parent)
    : QFrame(parent), etiqueta_(etiqueta), valor_(valor)
{
    setObjectName(QStringLiteral("cifra"));
    setFixedWidth(150);
    AppTheme::darRol(this, QStringLiteral("panel"), AppTheme::nombreTono(color));
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(12, 12, 12, 12);
    fila->setSpacing(10);
    fila->addWidget(operaciones::icono(icono, color, 24));
    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    auto *v = operaciones::texto(valor, QStringLiteral("cifra"), AppTheme::nombreTono(color));
    v->setObjectName(QStringLiteral("valorCifra"));
    col->addWidget(v);
    col->addWidget(operaciones::texto(etiqueta, QStringLiteral("pequena"), QStringLiteral("gris")));
    fila->addLayout(col, 1);
}

// ---- reason dialog ----

DialogoMotivo::DialogoMotivo(QWidget *parent)
    : DialogoCampo({QStringLiteral("¿Por qué no se dio?"),
                    QStringLiteral("Ej.: Se negó, estaba dormido, en ayunas para análisis"), QStringLiteral("Registrar"),
                    "campoMotivo", "registrar", 400},
                   parent)
{
    setObjectName(QStringLiteral("dialogoMotivo"));
}

QCoro::Task<std::optional<QString>> DialogoMotivo::pedir(QWidget *parent)
{
    return esperar(new DialogoMotivo(parent ? parent->window() : nullptr));
}

// ---- dose row ----

QString _FilaToma::titulo(const TomaModel &t)
{
    return t.cama ? t.residente + QStringLiteral("  ·  ") + *t.cama : t.residente;
}

QString _FilaToma::detalle(const TomaModel &t)
{
    QString d = t.medicamento;
    if (t.dosis)
        d += QStringLiteral(" — ") + *t.dosis;
    if (t.via)
        d += QStringLiteral(" (") + *t.via + QLatin1Char(')');
    return d;
}

QString _FilaToma::lineaEstado(const TomaModel &t)
{
    if (t.pendiente())
        return t.atrasada ? QStringLiteral("Atrasada") : QString();
    QString l = t.estado == QLatin1String("dada") ? QStringLiteral("Dada") : QStringLiteral("No se dio: ") + t.nota.value_or(QString());
    if (t.registradaPor)
        l += QStringLiteral(" · ") + *t.registradaPor;
    return l;
}

QString _FilaToma::avisoStock(const TomaModel &t)
{
    if (!t.diasStock || *t.diasStock > 3)
        return {};
    if (*t.diasStock == 1)
        return QStringLiteral("Queda 1 día de stock");
    return QStringLiteral("Quedan ") + QString::number(*t.diasStock) + QStringLiteral(" días de stock");
}

QColor _FilaToma::color(const TomaModel &t)
{
    if (t.estado == QLatin1String("dada"))
        return QColor::fromRgba(kVerde);
    if (t.estado == QLatin1String("omitida"))
        return QColor::fromRgba(kAmbar);
    return QColor::fromRgba(t.atrasada ? kRojo : kGrisMedicacion);
}

QString _FilaToma::icono(const TomaModel &t)
{
    if (t.estado == QLatin1String("dada"))
        return QStringLiteral("check_circle");
    if (t.estado == QLatin1String("omitida"))
        return QStringLiteral("block");
    return t.atrasada ? QStringLiteral("alarm") : QStringLiteral("circle_outline");
}

_FilaToma::_FilaToma(const TomaModel &toma, QWidget *parent) : QFrame(parent), toma_(toma)
{
    setObjectName(QStringLiteral("filaToma"));
    setProperty("card", true);
    setProperty("clave", QString(toma_.prescripcionId + QLatin1Char(' ') + toma_.horario));
    if (toma_.estado == QLatin1String("dada"))
        AppTheme::darRol(this, {}, QStringLiteral("exito"));
    const QColor c = color(toma_);
    icono_ = operaciones::icono(icono(toma_), c, 28);
    icono_->setObjectName(QStringLiteral("iconoToma"));

    textos_ = new QWidget;
    auto *col = new QVBoxLayout(textos_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    const QString residenteId = toma_.residenteId;
    auto *nombre = new EnlaceTexto(titulo(toma_),
                                   [this, residenteId]() { abrirResidenteMedicacion(this, residenteId); });
    nombre->setObjectName(QStringLiteral("tituloToma"));
    AppTheme::darRol(nombre, QStringLiteral("destacada"));
    col->addWidget(nombre);
    auto *det = operaciones::texto(detalle(toma_), {});
    det->setObjectName(QStringLiteral("detalleToma"));
    det->setWordWrap(true);
    col->addWidget(det);
    if (toma_.indicaciones) {
        auto *ind = operaciones::texto(*toma_.indicaciones, QStringLiteral("nota"), QStringLiteral("gris"));
        ind->setWordWrap(true);
        col->addWidget(ind);
    }
    const QString estado = lineaEstado(toma_);
    if (!estado.isEmpty()) {
        auto *l = operaciones::texto(estado, QStringLiteral("pequenaNegrita"), AppTheme::nombreTono(c));
        l->setObjectName(QStringLiteral("estadoToma"));
        l->setWordWrap(true);
        col->addWidget(l);
    }
    const QString stock = avisoStock(toma_);
    if (!stock.isEmpty()) {
        auto *l = operaciones::texto(stock, QStringLiteral("pequena"), QStringLiteral("error"));
        l->setObjectName(QStringLiteral("stockToma"));
        col->addWidget(l);
    }

    botones_ = new QWidget;
    auto *fila = new QHBoxLayout(botones_);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    fila->addStretch(1);
    if (toma_.pendiente()) {
        auto *no = operaciones::boton(QStringLiteral("No se dio"), QStringLiteral("outlined"), {}, "noSeDio");
        auto *dada = operaciones::boton(QStringLiteral("Dada"), QStringLiteral("primary"),
                                        QStringLiteral("check_circle"), "dada");
        AppTheme::darRol(dada, {}, QStringLiteral("exito"));
        connect(no, &QPushButton::clicked, this, [this]() { _registrar(QStringLiteral("omitida")); });
        connect(dada, &QPushButton::clicked, this, [this]() { _registrar(QStringLiteral("dada")); });
        // A screen reader hears which dose each button registers.
        const QString deQuien = QStringLiteral(": ") + toma_.medicamento + QStringLiteral(" de ") + toma_.residente
                                + QStringLiteral(", ") + toma_.horario;
        no->setAccessibleName(no->text() + deQuien);
        dada->setAccessibleName(dada->text() + deQuien);
        fila->addWidget(no);
        fila->addWidget(dada);
        acciones_ << no << dada;
    } else {
        auto *deshacer
                = operaciones::boton(QStringLiteral("Deshacer"), QStringLiteral("text"), {}, "deshacer");
        connect(deshacer, &QPushButton::clicked, this, [this]() { _registrar(QStringLiteral("pendiente")); });
        deshacer->setAccessibleName(QStringLiteral("Deshacer: ") + toma_.medicamento + QStringLiteral(" de ")
                                    + toma_.residente + QStringLiteral(", ") + toma_.horario);
        fila->addWidget(deshacer);
        acciones_ << deshacer;
    }

    grilla_ = new QGridLayout(this);
    grilla_->setContentsMargins(14, 10, 14, 10);
    grilla_->setHorizontalSpacing(12);
    grilla_->setVerticalSpacing(8);
    colocar();
}

void _FilaToma::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if ((width() >= kAnchoEnLinea) != enLinea_)
        colocar();
}

void _FilaToma::colocar()
{
    enLinea_ = width() >= kAnchoEnLinea;
    grilla_->removeWidget(icono_);
    grilla_->removeWidget(textos_);
    grilla_->removeWidget(botones_);
    grilla_->addWidget(icono_, 0, 0, Qt::AlignTop);
    grilla_->addWidget(textos_, 0, 1);
    grilla_->setColumnStretch(1, 1);
    if (enLinea_) {
        grilla_->addWidget(botones_, 0, 2, Qt::AlignVCenter | Qt::AlignRight);
    } else {
        grilla_->addWidget(botones_, 1, 0, 1, 3, Qt::AlignRight);
    }
}

void _FilaToma::setOcupada(bool ocupada)
{
    ocupada_ = ocupada;
    for (QPushButton *b : acciones_)
        b->setEnabled(!ocupada);
}

void _FilaToma::_registrar(const QString &estado)
{
    if (ocupada_)
        return;
    QPointer<_FilaToma> self(this);
    QPointer<state::Container> c(state::Container::current());
    const TomaModel toma = toma_;
    launch(this, [self, c, toma, estado]() -> QCoro::Task<> {
        std::optional<QString> nota;
        if (estado == QLatin1String("omitida")) {
            QCoro::Task<std::optional<QString>> dialogo = DialogoMotivo::pedir(self);
            const std::optional<QString> motivo = co_await std::move(dialogo);
            if (!self || !motivo)
                co_return;
            if (motivo->isEmpty()) {
                operaciones::avisar(self, QStringLiteral("Escribí por qué no se dio para registrarlo."));
                co_return;
            }
            nota = *motivo;
        }
        if (!self || !c || self->ocupada_)
            co_return;
        self->setOcupada(true);
        auto repo = c->read(quelvaraRepositoryProvider);
        try {
            QCoro::Task<> registro = repo->registrarToma(toma, estado, nota);
            co_await std::move(registro);
            if (c) {
                c->invalidate(medicacionDelDiaProvider);
                c->invalidate(stockBajoProvider);
            }
        } catch (const RequestError &e) {
            operaciones::avisar(self, ValidationErrors::fromRequestError(e).message());
        }
        if (self)
            self->setOcupada(false);
    });
}

// ---- round ----

QString _Ronda::Grupo::cuenta() const
{
    qint64 hechas = 0;
    for (const TomaModel &t : tomas)
        hechas += t.pendiente() ? 0 : 1;
    return QString::number(hechas) + QStringLiteral(" de ") + QString::number(tomas.size());
}

QList<_Ronda::Grupo> _Ronda::agrupar(const QList<TomaModel> &tomas)
{
    QList<Grupo> grupos;
    for (const TomaModel &t : tomas) {
        auto it = std::find_if(grupos.begin(), grupos.end(), [&t](const Grupo &g) { return g.horario == t.horario; });
        if (it == grupos.end())
            grupos.append(Grupo {t.horario, {t}});
        else
            it->tomas.append(t);
    }
    return grupos;
}

double _Ronda::progreso(const MedicacionDiaModel &dia)
{
    if (dia.total <= 0)
        return 0;
    return std::clamp(double(dia.dadas + dia.omitidas) / double(dia.total), 0.0, 1.0);
}

QString _Ronda::textoDia(QDate dia, QDate hoyDia)
{
    return dia == hoyDia ? QStringLiteral("Hoy, ") + fechaCorta(dia) : fechaCorta(dia);
}

_Ronda::_Ronda(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("_Ronda"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 0);
    col->setSpacing(12);
    cabecera_ = new CabeceraPeriodo(CabeceraPeriodo::Paso::dia,
                                    {.titulo = [](QDate d) -> QString { return textoDia(d, hoy()); }, .tituloElegible = true});
    connect(cabecera_, &CabeceraPeriodo::tituloTocado, this, &_Ronda::elegirDia);

    // The content: the day's round, or the note of a day without doses.
    auto *pagina = new QWidget;
    pila_ = new QStackedLayout(pagina);
    mensaje_ = operaciones::mensajeCentrado();
    pila_->addWidget(mensaje_);
    contenido_ = new QWidget;
    columna_ = new QVBoxLayout(contenido_);
    columna_->setContentsMargins(0, 12, 0, 24);
    columna_->setSpacing(10);
    pila_->addWidget(nuevoDesplazable(contenido_));
    vista_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar la medicación."));
    vista_->setCabecera(cabecera_);
    col->addWidget(vista_, 1);

    // Another day shows the loading page until that day's doses come: never the previous day's.
    cabecera_->vincular(diaMedicacionProvider);
    vista_->mostrar(medicacionDelDiaProvider, [this](const MedicacionDiaModel &dia) { dibujar(dia); });
}

_Ronda::~_Ronda() = default;

void _Ronda::elegirDia()
{
    QPointer<_Ronda> self(this);
    QPointer<state::Container> c(state::Container::current());
    const QDate primero(2024, 1, 1);
    const QDate ultimo = hoy().addDays(7);
    const QDate inicial = std::clamp(cabecera_->periodo(), primero, ultimo);
    launch(this, [self, c, inicial, primero, ultimo]() -> QCoro::Task<> {
        QCoro::Task<std::optional<QDate>> selector = CampoFecha::elegirFecha(self, inicial, primero, ultimo);
        const std::optional<QDate> elegido = co_await std::move(selector);
        if (self && c && elegido)
            Dia::update(*c, *elegido);
    });
}

QCoro::Task<> _Ronda::refrescar()
{
    return vista_->refrescar();
}

void _Ronda::dibujar(const MedicacionDiaModel &dia)
{
    // The round read again after a dose was registered keeps its place: the scroll and the row
    // that had the keyboard, whose buttons are built anew.
    auto *area = qobject_cast<QScrollArea *>(pila_->widget(1));
    const int desde = area ? area->verticalScrollBar()->value() : 0;
    QString filaConFoco;
    if (QWidget *foco = QApplication::focusWidget(); foco && area && contenido_->isAncestorOf(foco)) {
        for (QWidget *w = foco; w && w != contenido_; w = w->parentWidget()) {
            if (w->property("clave").isValid())
                filaConFoco = w->property("clave").toString();
        }
        area->setFocus(Qt::OtherFocusReason); // not handed on to a row below while this one goes
    }
    vaciarLayout(columna_);
    barra_ = nullptr;
    if (dia.data.isEmpty()) {
        mensaje_->setText(QStringLiteral("No hay medicación indicada para este día.\nSe carga desde la ficha de cada residente."));
        pila_->setCurrentWidget(mensaje_);
        return;
    }
    auto *cifras = new QWidget;
    auto *flujo = new Flujo(10, cifras);
    flujo->addWidget(new _Cifra(QStringLiteral("Tomas"), QString::number(dia.total), QColor::fromRgba(kVioleta),
                                QStringLiteral("medication")));
    flujo->addWidget(new _Cifra(QStringLiteral("Dadas"), QString::number(dia.dadas), QColor::fromRgba(kVerde),
                                QStringLiteral("check_circle")));
    flujo->addWidget(new _Cifra(QStringLiteral("Omitidas"), QString::number(dia.omitidas), QColor::fromRgba(kAmbar),
                                QStringLiteral("block")));
    flujo->addWidget(new _Cifra(QStringLiteral("Atrasadas"), QString::number(dia.atrasadas), QColor::fromRgba(kRojo),
                                QStringLiteral("alarm")));
    columna_->addWidget(cifras);
    barra_ = new QProgressBar;
    barra_->setObjectName(QStringLiteral("progresoRonda"));
    barra_->setRange(0, 1000);
    barra_->setValue(int(std::lround(progreso(dia) * 1000)));
    barra_->setTextVisible(false);
    barra_->setFixedHeight(8);
    columna_->addWidget(barra_);
    for (const Grupo &g : agrupar(dia.data)) {
        auto *cab = new QWidget;
        cab->setObjectName(QStringLiteral("grupoToma"));
        cab->setProperty("horario", g.horario);
        auto *fila = new QHBoxLayout(cab);
        fila->setContentsMargins(0, 10, 0, 0);
        fila->setSpacing(8);
        fila->addWidget(operaciones::icono(QStringLiteral("schedule"), QColor::fromRgba(kVioleta), 22));
        fila->addWidget(operaciones::texto(g.horario, QStringLiteral("cifra")));
        auto *cuenta = operaciones::texto(g.cuenta(), {}, QStringLiteral("gris"));
        cuenta->setObjectName(QStringLiteral("cuentaGrupo"));
        fila->addWidget(cuenta);
        fila->addStretch(1);
        columna_->addWidget(cab);
        for (const TomaModel &t : g.tomas)
            columna_->addWidget(new _FilaToma(t));
    }
    columna_->addStretch(1);
    pila_->setCurrentIndex(1);
    if (!area)
        return;
    const auto volver = [area = QPointer<QScrollArea>(area), contenido = QPointer<QWidget>(contenido_), desde,
                         filaConFoco]() {
        if (!area || !contenido)
            return;
        contenido->layout()->activate();
        area->verticalScrollBar()->setValue(desde);
        if (filaConFoco.isEmpty())
            return;
        for (QWidget *fila : contenido->findChildren<QWidget *>(QStringLiteral("filaToma"))) {
            if (fila->property("clave").toString() != filaConFoco)
                continue;
            QWidget *destino = fila->focusProxy() ? fila->focusProxy() : fila;
            for (QPushButton *b : fila->findChildren<QPushButton *>()) {
                if (b->isVisibleTo(fila) && b->isEnabled()) {
                    destino = b;
                    break;
                }
            }
            if (destino->focusPolicy() != Qt::NoFocus)
                destino->setFocus(Qt::OtherFocusReason);
            else
                area->setFocus(Qt::OtherFocusReason);
            area->verticalScrollBar()->setValue(desde);
            break;
        }
    };
    volver();
    QTimer::singleShot(0, contenido_, volver);
}

// ---- low stock ----

QString _StockBajo::subtitulo(const StockBajoModel &s)
{
    const qint64 unidades = s.prescripcion.stockUnidades ? std::llround(*s.prescripcion.stockUnidades) : 0;
    const qsizetype tomas = s.prescripcion.horarios.size();
    return QStringLiteral("Quedan ") + QString::number(unidades) + QStringLiteral(" unidades · ") + QString::number(tomas)
            + QLatin1Char(' ') + (tomas == 1 ? QStringLiteral("toma") : QStringLiteral("tomas")) + QStringLiteral(" por día");
}

QString _StockBajo::mensajeFamilia(const StockBajoModel &s)
{
    const QString dias = s.prescripcion.diasStock ? QString::number(*s.prescripcion.diasStock) : QStringLiteral("pocos");
    return QStringLiteral("Hola, te escribimos de la residencia: a ") + s.residente + QStringLiteral(" le quedan ") + dias
            + QStringLiteral(" días de ") + s.prescripcion.medicamento + QStringLiteral(". ¿Podrás traer más? Gracias.");
}

std::optional<QString> _StockBajo::direccionFamilia(const StockBajoModel &s)
{
    if (!s.telefonoFamilia || s.telefonoFamilia->trimmed().isEmpty())
        return std::nullopt;
    return direccionWhatsapp(*s.telefonoFamilia) + QStringLiteral("?text=")
            + QString::fromLatin1(QUrl::toPercentEncoding(mensajeFamilia(s)));
}

_StockBajo::_StockBajo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("_StockBajo"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    pila_ = new QStackedLayout;
    col->addLayout(pila_);
    pila_->addWidget(operaciones::cargando());
    mensaje_ = operaciones::mensajeCentrado();
    pila_->addWidget(mensaje_);
    auto *contenido = new QWidget;
    columna_ = new QVBoxLayout(contenido);
    columna_->setContentsMargins(16, 16, 16, 24);
    columna_->setSpacing(10);
    pila_->addWidget(nuevoDesplazable(contenido));
    if (state::Container *c = state::Container::current()) {
        watch_ = state::watch(this, *c, stockBajoProvider, [this](const state::AsyncValue<QList<StockBajoModel>> &v) {
            if (v.hasData() || (v.hasValue() && pila_->currentIndex() != 2))
                dibujar(v.value());
            else if (v.hasError() && !v.isLoading() && !v.hasValue()) {
                mensaje_->setText(QStringLiteral("No pudimos cargar el stock."));
                pila_->setCurrentWidget(mensaje_);
            } else if (!v.hasValue())
                pila_->setCurrentIndex(0);
        });
    }
}

_StockBajo::~_StockBajo() = default;

QCoro::Task<> _StockBajo::refrescar()
{
    if (state::Container *c = state::Container::current())
        c->invalidate(stockBajoProvider);
    co_return;
}

void _StockBajo::dibujar(const QList<StockBajoModel> &lista)
{
    vaciarLayout(columna_);
    if (lista.isEmpty()) {
        columna_->addStretch(1);
        columna_->addWidget(operaciones::icono(QStringLiteral("inventory"), QColor::fromRgba(kVerde), 48), 0,
                            Qt::AlignHCenter);
        auto *t = AppTheme::label(QStringLiteral("No hay medicamentos por terminarse.\nSolo se controlan los que tienen stock cargado."),
                                  TextRole::Body, Qt::AlignCenter);
        t->setObjectName(QStringLiteral("sinStockBajo"));
        columna_->addWidget(t);
        columna_->addStretch(2);
        pila_->setCurrentIndex(2);
        return;
    }
    auto *intro = AppTheme::label(QStringLiteral("Se terminan en 3 días o menos. Avisale a la familia para que traiga más."),
                                  TextRole::Body);
    intro->setWordWrap(true);
    columna_->addWidget(intro);
    for (const StockBajoModel &s : lista) {
        auto *card = new QFrame;
        card->setProperty("card", true);
        card->setObjectName(QStringLiteral("stockBajo"));
        auto *fila = new QHBoxLayout(card);
        fila->setContentsMargins(14, 10, 10, 10);
        fila->setSpacing(12);
        const QString dias = s.prescripcion.diasStock ? QString::number(*s.prescripcion.diasStock) + QLatin1Char('d')
                                                      : QStringLiteral("–");
        auto *insignia = operaciones::texto(dias, QStringLiteral("negrita"), QStringLiteral("error"));
        insignia->setObjectName(QStringLiteral("diasStock"));
        insignia->setAlignment(Qt::AlignCenter);
        insignia->setFixedSize(40, 40);
        insignia->setProperty("redonda", true);
        AppTheme::darRol(insignia, QStringLiteral("insignia"), QStringLiteral("error"));
        fila->addWidget(insignia);
        auto *textos = new QVBoxLayout;
        textos->setSpacing(2);
        auto *t = operaciones::texto(s.prescripcion.medicamento + QStringLiteral(" — ") + s.residente,
                                     QStringLiteral("destacada"));
        t->setObjectName(QStringLiteral("tituloStock"));
        t->setWordWrap(true);
        textos->addWidget(t);
        auto *sub = operaciones::texto(subtitulo(s), QStringLiteral("pequena"), QStringLiteral("gris"));
        sub->setObjectName(QStringLiteral("subtituloStock"));
        textos->addWidget(sub);
        fila->addLayout(textos, 1);
        if (const std::optional<QString> direccion = direccionFamilia(s)) {
            auto *chat = new QToolButton;
            chat->setObjectName(QStringLiteral("avisarFamilia"));
            chat->setProperty("class", QStringLiteral("icon"));
            chat->setToolTip(QStringLiteral("Avisar a la familia por WhatsApp"));
            chat->setIcon(QIcon(iconoPixmap(QStringLiteral("chat"), QColor::fromRgba(kVerde), 22)));
            const QString url = *direccion;
            connect(chat, &QToolButton::clicked, this, [url]() {
                launch(nullptr, [url]() -> QCoro::Task<> {
                    QCoro::Task<bool> abrir = appservices::urlLauncher().open(url);
                    co_await std::move(abrir);
                });
            });
            fila->addWidget(chat);
        }
        auto *rep = new QToolButton;
        rep->setObjectName(QStringLiteral("reponer"));
        rep->setProperty("class", QStringLiteral("icon"));
        rep->setToolTip(QStringLiteral("Reponer"));
        rep->setIcon(QIcon(iconoPixmap(QStringLiteral("inventory_box"), QColor::fromRgba(kVioleta), 22)));
        connect(rep, &QToolButton::clicked, this, [this, s]() { reponer(s); });
        fila->addWidget(rep);
        columna_->addWidget(card);
    }
    columna_->addStretch(1);
    pila_->setCurrentIndex(2);
}

void _StockBajo::reponer(const StockBajoModel &s)
{
    QPointer<_StockBajo> self(this);
    QPointer<state::Container> c(state::Container::current());
    const QString id = s.prescripcion.id;
    const QString medicamento = s.prescripcion.medicamento;
    launch(this, [self, c, id, medicamento]() -> QCoro::Task<> {
        QCoro::Task<std::optional<double>> pedido = pedirUnidades(self, medicamento);
        const std::optional<double> unidades = co_await std::move(pedido);
        if (!self || !c || !unidades)
            co_return;
        auto repo = c->read(quelvaraRepositoryProvider);
        try {
            QCoro::Task<> envio = repo->reponer(id, *unidades);
            co_await std::move(envio);
        } catch (const RequestError &e) {
            operaciones::avisar(self,
                                QStringLiteral("No se pudo reponer: ")
                                        + ValidationErrors::fromRequestError(e).message());
            co_return;
        }
        if (c)
            c->invalidate(stockBajoProvider);
    });
}

// ---- screen ----

MedicacionScreen::MedicacionScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Medicación"), new QWidget, {.seccion = AppSection::medicacion}, parent)
{
    setObjectName(QStringLiteral("MedicacionScreen"));
    auto *col = new QVBoxLayout(cuerpo());
    col->setContentsMargins(0, 0, 0, 0);
    if (!operaciones::puede(kClinica)) {
        auto *t = AppTheme::label(QStringLiteral("No tenés permiso para ver la medicación de los residentes."),
                                  TextRole::Body, Qt::AlignCenter);
        t->setObjectName(QStringLiteral("sinPermiso"));
        col->addWidget(t);
        return;
    }
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("pestanasMedicacion"));
    tabs_->setDocumentMode(true);
    tabs_->setIconSize(QSize(34, 24));
    ronda_ = new _Ronda;
    stock_ = new _StockBajo;
    tabs_->addTab(ronda_, QIcon(iconoPixmap(QStringLiteral("checklist"), QColor::fromRgba(kVioleta), 24, 2.0)),
                  QStringLiteral("Ronda del día"));
    tabs_->addTab(stock_,
                  operaciones::iconoConInsignia(QStringLiteral("inventory"), QColor::fromRgba(kVioleta), 0),
                  QStringLiteral("Stock por terminarse"));
    col->addWidget(tabs_);
    setRefresco([this]() -> QCoro::Task<> {
        if (tabs_->currentIndex() == 0)
            return ronda_->refrescar();
        return stock_->refrescar();
    });
    if (state::Container *c = state::Container::current()) {
        stockWatch_ = state::watch(this, *c, stockBajoProvider, [this](const state::AsyncValue<QList<StockBajoModel>> &v) {
            mostrarInsignia(v.hasData() ? int(v.value().size()) : 0);
        });
    }
}

MedicacionScreen::~MedicacionScreen() = default;

void MedicacionScreen::mostrarInsignia(int n)
{
    insignia_ = n;
    tabs_->setTabIcon(
            1, operaciones::iconoConInsignia(QStringLiteral("inventory"), QColor::fromRgba(kVioleta), n));
}
