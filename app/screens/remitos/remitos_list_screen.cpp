#include "screens/remitos/remitos_list_screen.h"

#include "core/app_sections.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/auth_providers.h"
#include "providers/remitos_providers.h"
#include "screens/camas/widgets/comunes.h"
#include "screens/remitos/remito_detail_screen.h"
#include "screens/remitos/remito_form_screen.h"

#include <QPushButton>
#include <QVBoxLayout>

Tone tonoDeColor(QRgb color)
{
    if (color == AppColors::error)
        return Tone::Error;
    if (color == AppColors::warning)
        return Tone::Warning;
    return Tone::Success;
}

QRgb RemitoListItem::colorEstado(const QString &estado)
{
    if (estado == QLatin1String("convertido"))
        return AppColors::success;
    if (estado == QLatin1String("anulado"))
        return AppColors::error;
    return AppColors::openGreen;
}

DatosTarjeta RemitoListItem::tarjeta(const RemitoModel &r)
{
    // The total and the state as chips: the bold column before the texts is too narrow for them.
    return DatosTarjeta {
            .titulo = QStringLiteral("Remito #") + QString::number(r.numero),
            .subtitulo = r.fechaDeCreacion ? fechaCorta(*r.fechaDeCreacion) : QStringLiteral("-"),
            .chevron = true,
            .chips = {ChipTarjeta {.texto = dinero(r.total)},
                      ChipTarjeta {.texto = RemitoModel::etiquetaEstado(r.estado),
                                   .tono = tonoDeColor(colorEstado(r.estado))}}};
}

RemitosListScreen::RemitosListScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Remitos"), new QWidget,
                  {.seccion = AppSection::remitos, .botonFlotante = [] {
                       auto *b = new QPushButton(QStringLiteral("Nuevo remito"));
                       b->setObjectName(QStringLiteral("nuevoRemito"));
                       b->setProperty("class", QStringLiteral("primary"));
                       b->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), Qt::white, 20)));
                       return b;
                   }()},
                  parent),
      remitos_(new ModeloLista<RemitoModel>([](const RemitoModel &r) { return r.id; }, &RemitoListItem::tarjeta,
                                            this))
{
    setObjectName(QStringLiteral("RemitosListScreen"));
    nuevo_ = findChild<QPushButton *>(QStringLiteral("nuevoRemito"));

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(remitos_);
    lista_ = new VistaLista(filas);
    lista_->setTextoVacio(QStringLiteral("Todavía no hay remitos"));
    connect(lista_, &VistaLista::activada, this, [this](int fila) {
        AppNavigator *nav = AppNavigator::of(this);
        if (nav && fila >= 0 && fila < remitos_->filas().size())
            nav->push(new RemitoDetailScreen(remitos_->fila(fila).id));
    });
    connect(nuevo_, &QPushButton::clicked, this, [this]() {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(new RemitoFormScreen());
    });

    vista_ = new VistaAsincrona(lista_, QStringLiteral("No pudimos cargar los remitos."));
    vista_->mostrar(remitosListProvider, [this](const PaginatedResponse<RemitoModel> &p) { remitos_->setFilas(p.data); });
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

RemitosListScreen::~RemitosListScreen() = default;

void RemitosListScreen::mostrarUsuario()
{
    nuevo_->setVisible(operaciones::puede(QStringLiteral("ingresar_ventas")));
}
