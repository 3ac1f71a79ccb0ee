#include "screens/presupuestos/presupuestos_list_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/auth_providers.h"
#include "providers/presupuestos_providers.h"
#include "screens/presupuestos/presupuesto_detail_screen.h"
#include "screens/presupuestos/presupuesto_form_screen.h"
#include "screens/presupuestos/widgets/estado_presupuesto_chip.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QString PresupuestoListItem::subtitulo(const PresupuestoModel &p)
{
    QString texto = p.fechaDeCreacion ? fechaCorta(p.fechaDeCreacion->toLocalTime()) : QStringLiteral("-");
    if (p.clienteNombre)
        texto += QStringLiteral(" · ") + *p.clienteNombre;
    return texto;
}

DatosTarjeta PresupuestoListItem::tarjeta(const PresupuestoModel &p)
{
    DatosTarjeta t {.titulo = QStringLiteral("Presupuesto #") + QString::number(p.numero),
                    .subtitulo = subtitulo(p),
                    .textoFinal = pesos(double(p.total) / 100.0),
                    .chevron = true};
    t.chips.append(ChipTarjeta {.texto = p.etiquetaEstado(), .tono = EstadoPresupuestoChip::tonoDe(p)});
    return t;
}

PresupuestosListScreen::PresupuestosListScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Presupuestos"), new QWidget,
                  {.seccion = AppSection::presupuestos, .botonFlotante = [] {
                       auto *b = new QPushButton(QStringLiteral("Nuevo presupuesto"));
                       b->setObjectName(QStringLiteral("nuevoPresupuesto"));
                       b->setProperty("class", QStringLiteral("primary"));
                       b->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), Qt::white, 20)));
                       return b;
                   }()},
                  parent),
      presupuestos_(new ModeloLista<PresupuestoModel>([](const PresupuestoModel &p) { return p.id; },
                                                      &PresupuestoListItem::tarjeta, this))
{
    setObjectName(QStringLiteral("PresupuestosListScreen"));
    nuevo_ = findChild<QPushButton *>(QStringLiteral("nuevoPresupuesto"));

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(presupuestos_);
    lista_ = new VistaLista(filas);
    lista_->setTextoVacio(QStringLiteral("Todavía no hay presupuestos"));
    connect(lista_, &VistaLista::activada, this, [this](int fila) {
        AppNavigator *nav = AppNavigator::of(this);
        if (nav && fila >= 0 && fila < presupuestos_->filas().size())
            nav->push(new PresupuestoDetailScreen(presupuestos_->fila(fila).id));
    });
    connect(nuevo_, &QPushButton::clicked, this, &PresupuestosListScreen::_nuevo);

    vista_ = new VistaAsincrona(lista_, QStringLiteral("No pudimos cargar los presupuestos."));
    vista_->mostrar(presupuestosListProvider,
                    [this](const PaginatedResponse<PresupuestoModel> &p) { presupuestos_->setFilas(p.data); });
    vista_->refrescarDesde(this);

    auto *pagina = new QWidget;
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(16, 16, 16, 0);
    columna->addWidget(vista_, 1);
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(new ColumnaCentrada(pagina, kAnchoMaximo));

    if (state::Container *contenedor = state::Container::current())
        usuario_ = state::watch(this, *contenedor, authControllerProvider,
                                [this](const AuthState &) { mostrarUsuario(); });
    mostrarUsuario();
}

PresupuestosListScreen::~PresupuestosListScreen() = default;

void PresupuestosListScreen::mostrarUsuario()
{
    state::Container *c = state::Container::current();
    const AuthState s = c ? c->read(authControllerProvider) : AuthState::loading();
    nuevo_->setVisible(s.hasValue() && s.value() && s.value()->hasPermission(QStringLiteral("ingresar_ventas")));
}

void PresupuestosListScreen::_nuevo()
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    QPointer<PresupuestosListScreen> self(this);
    launch(this, [self, nav = QPointer<AppNavigator>(nav)]() -> QCoro::Task<> {
        QCoro::Task<QVariant> formulario = nav->pushForResult(new PresupuestoFormScreen());
        const QVariant guardado = co_await std::move(formulario);
        if (!self || !nav || !AppNavigator::muestra(self) || !guardado.isValid())
            co_return;
        nav->push(new PresupuestoDetailScreen(guardado.toString()));
    });
}
