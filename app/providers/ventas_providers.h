#pragma once
// The sales entries: the repository, the sale being confirmed with its controller, one sale by id,
// the sales list with its status filter, the figures by period, the monthly totals and the ranking
// with its period. The reads are kept until invalidated and dropped when the session changes; the
// filter and the ranking period belong to the person at the machine and stay.

#include "controllers/venta_controller.h"
#include "core/state/state.h"
#include "providers/api_providers.h"
#include "providers/auth_providers.h"
#include "providers/database_providers.h"
#include "services/ventas_repository.h"

#include <memory>
#include <optional>

inline const auto ventasRepositoryProvider = state::computed<std::shared_ptr<VentasRepository>>([](state::Ref &ref) {
    return std::make_shared<VentasRepository>(std::make_shared<VentasApiService>(ref.watch(apiClientProvider)),
                                              ref.watch(appDatabaseProvider), ref.watch(negocioActualProvider));
});

// Where the controller keeps the sale; screens watch ventaControllerProvider instead.
inline const auto ventaStateHolderProvider
        = state::holder<VentaState>(VentaState::data(std::nullopt)).sessionScoped();

// A sale registered whose result the point of sale has not shown yet (it may have been registered
// while the point of sale was not on screen); the point of sale takes it when it shows it.
inline const auto ventaPorMostrarProvider = state::holder<std::optional<VentaModel>>(std::nullopt).sessionScoped();

inline const auto ventaControllerNotifierProvider = state::controller<VentaController>(
        [](state::Ref &, state::Container &container) { return std::make_shared<VentaController>(container); });

inline const auto ventaControllerProvider
        = state::computed<VentaState>([](state::Ref &ref) { return ref.watch(ventaStateHolderProvider); });

// One sale, GET "/ventas/<id>"; kept until invalidated (after a void or a credit note on it).
inline const auto ventaDetailProvider = state::futureFamily<VentaModel, QString>(
        [](state::Ref &ref, const QString &id) -> QCoro::Task<VentaModel> {
            const auto repo = ref.read(ventasRepositoryProvider);
            co_return co_await repo->ver(id);
        }).sessionScoped();

// The sales list's status filter: none (all), "completada" or "anulada".
inline const auto ventaFiltroEstadoProvider = state::holder<std::optional<QString>>(std::optional<QString>());

// The first page of sales with the current filter; read again when the filter changes.
inline const auto ventasListProvider = state::future<PaginatedResponse<VentaModel>>(
        [](state::Ref &ref) -> QCoro::Task<PaginatedResponse<VentaModel>> {
            const std::optional<QString> estado = ref.watch(ventaFiltroEstadoProvider);
            const auto repo = ref.read(ventasRepositoryProvider);
            co_return co_await repo->listar(estado);
        }).sessionScoped();

// The totals of today, this week, this month and this year (also the home's day summary).
inline const auto ventasEstadisticasProvider = state::future<VentasEstadisticasModel>(
        [](state::Ref &ref) -> QCoro::Task<VentasEstadisticasModel> {
            const auto repo = ref.read(ventasRepositoryProvider);
            co_return co_await repo->estadisticas();
        }).sessionScoped();

inline const auto ventasEstadisticasMensualesProvider = state::future<QList<EstadisticaMensualModel>>(
        [](state::Ref &ref) -> QCoro::Task<QList<EstadisticaMensualModel>> {
            const auto repo = ref.read(ventasRepositoryProvider);
            co_return co_await repo->estadisticasMensuales();
        }).sessionScoped();

// The ranking's period: "dia", "mes" (at first) or "anio".
inline const auto productoRankingPeriodoProvider = state::holder<QString>(QStringLiteral("mes"));

// The best sellers of the current period; read again when the period changes.
inline const auto productosMasVendidosProvider = state::future<QList<ProductoMasVendidoModel>>(
        [](state::Ref &ref) -> QCoro::Task<QList<ProductoMasVendidoModel>> {
            const QString periodo = ref.watch(productoRankingPeriodoProvider);
            const auto repo = ref.read(ventasRepositoryProvider);
            co_return co_await repo->productosMasVendidos(periodo);
        }).sessionScoped();
