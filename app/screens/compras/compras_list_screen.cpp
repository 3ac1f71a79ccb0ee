#include "screens/compras/compras_list_screen.h"

#include "core/app_sections.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/auth_providers.h"
#include "providers/proveedores_providers.h"
#include "screens/camas/widgets/comunes.h"
#include "screens/compras/compra_detail_screen.h"
#include "screens/compras/compra_form_screen.h"

#include <QPushButton>
#include <QVBoxLayout>

QString etiquetaFormaPagoCompra(const QString &formaPago)
{
    if (formaPago == QLatin1String("efectivo"))
        return QStringLiteral("Efectivo");
    if (formaPago == QLatin1String("tarjeta"))
        return QStringLiteral("Tarjeta");
    if (formaPago == QLatin1String("cuenta_corriente"))
        return QStringLiteral("Cuenta corriente");
    return formaPago;
}

QString CompraListItem::fecha(const CompraModel &c)
{
    return c.fechaDeCreacion ? fechaCorta(*c.fechaDeCreacion) : QStringLiteral("-");
}

QString CompraListItem::subtitulo(const CompraModel &c)
{
    QStringList partes {fecha(c), etiquetaFormaPagoCompra(c.formaPago)};
    if (c.numeroDeFactura)
        partes.append(QStringLiteral("Fact. ") + *c.numeroDeFactura);
    return partes.join(QStringLiteral(" · "));
}

DatosTarjeta CompraListItem::tarjeta(const CompraModel &c)
{
    // The total as a chip: the bold column before the texts is too narrow for an amount.
    DatosTarjeta t {.titulo = c.proveedorNombre.value_or(QStringLiteral("Compra")),
                    .subtitulo = subtitulo(c),
                    .chevron = true,
                    .chips = {ChipTarjeta {.texto = dinero(c.total)}}};
    if (c.estaAnulada())
        t.chips.append(ChipTarjeta {.texto = QStringLiteral("Anulada"), .tono = Tone::Error});
    return t;
}

ComprasListScreen::ComprasListScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Compras"), new QWidget,
                  {.seccion = AppSection::compras, .botonFlotante = [] {
                       auto *b = new QPushButton(QStringLiteral("Nueva compra"));
                       b->setObjectName(QStringLiteral("nuevaCompra"));
                       b->setProperty("class", QStringLiteral("primary"));
                       b->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), Qt::white, 20)));
                       return b;
                   }()},
                  parent),
      compras_(new ModeloLista<CompraModel>([](const CompraModel &c) { return c.id; }, &CompraListItem::tarjeta,
                                            this))
{
    setObjectName(QStringLiteral("ComprasListScreen"));
    nuevo_ = findChild<QPushButton *>(QStringLiteral("nuevaCompra"));

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(compras_);
    lista_ = new VistaLista(filas);
    lista_->setTextoVacio(QStringLiteral("Todavía no hay compras registradas"));
    connect(lista_, &VistaLista::activada, this, [this](int fila) {
        AppNavigator *nav = AppNavigator::of(this);
        if (nav && fila >= 0 && fila < compras_->filas().size())
            nav->push(new CompraDetailScreen(compras_->fila(fila).id));
    });
    connect(nuevo_, &QPushButton::clicked, this, [this]() {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(new CompraFormScreen());
    });

    vista_ = new VistaAsincrona(lista_, QStringLiteral("No pudimos cargar las compras."));
    vista_->mostrar(comprasListProvider, [this](const PaginatedResponse<CompraModel> &p) { compras_->setFilas(p.data); });
    vista_->refrescarDesde(this);

    auto *pagina = new QWidget;
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(16, 16, 16, 0);
    columna->addWidget(vista_, 1);
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(new ColumnaCentrada(pagina, 900));

    if (state::Container *contenedor = state::Container::current())
        usuario_ = state::watch(this, *contenedor, authControllerProvider,
                                [this](const AuthState &) { mostrarUsuario(); });
    mostrarUsuario();
}

ComprasListScreen::~ComprasListScreen() = default;

void ComprasListScreen::mostrarUsuario()
{
    nuevo_->setVisible(operaciones::puede(QStringLiteral("ingresar_compras")));
}
