#pragma once
// The residence side's one gateway to the service: the endpoints below "/quelvara/". Reads give the
// residence models; writes send the body they are given or build, and only crearResidente,
// actualizarResidente and crearIncidencia read the reply. The repository keeps no state, never
// retries and catches nothing: a request that fails throws the client's RequestError, a reply of
// the wrong shape a FormatError.
//
// A list comes only as the "data" array of a reply object; a bare array is refused. Identifiers
// are put into paths as one percent-encoded segment each.
//
// Every operation copies the client pointer into its request, so a request in flight keeps the
// client alive even when the repository goes.

#include "core/network/api_client.h"
#include "models/quelvara_model.h"
#include "services/quelvara_cuerpos.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QuelvaraRepository
{
public:
    explicit QuelvaraRepository(std::shared_ptr<ApiClient> api);

    // Residents. `residentes` lists the discharged ones when `egresados`, the active ones otherwise;
    // a search text is sent trimmed, and not at all when it is none or blank.
    QCoro::Task<QList<ResidenteModel>> residentes(bool egresados, std::optional<QString> busqueda) const;
    QCoro::Task<ResidenteModel> residente(QString id) const;
    QCoro::Task<ResidenteModel> crearResidente(CuerpoResidente cuerpo) const;
    QCoro::Task<ResidenteModel> actualizarResidente(QString id, CuerpoResidente cuerpo) const;
    QCoro::Task<> egreso(QString id, QDate fecha, QString motivo) const;
    QCoro::Task<> reingreso(QString id) const;
    // No bed (none) leaves the resident without one.
    QCoro::Task<> asignarCama(QString residenteId, std::optional<QString> camaId) const;

    // Rooms and beds.
    QCoro::Task<MapaCamasModel> habitaciones() const;
    QCoro::Task<> crearHabitacion(qint64 camas, QString nombre, std::optional<QString> piso) const;
    QCoro::Task<> editarHabitacion(QString id, QString nombre, std::optional<QString> piso) const;
    QCoro::Task<> borrarHabitacion(QString id) const;
    QCoro::Task<> crearCama(QString habitacionId, QString nombre) const;
    QCoro::Task<> borrarCama(QString id) const;

    // Contacts, diagnoses and the catalogues. A diagnosis with an empty code is a free-text one
    // ("cie10": null). The catalogue searches send their text unchanged, also when empty.
    QCoro::Task<> crearContacto(QString residenteId, CuerpoContacto cuerpo) const;
    QCoro::Task<> editarContacto(QString id, CuerpoContacto cuerpo) const;
    QCoro::Task<> borrarContacto(QString id) const;
    QCoro::Task<> crearDiagnostico(QString residenteId, Cie10Model diagnostico) const;
    QCoro::Task<> borrarDiagnostico(QString id) const;
    QCoro::Task<QList<Cie10Model>> cie10(QString busqueda) const;
    QCoro::Task<QList<MedicamentoCatalogoModel>> medicamentos(QString busqueda) const;

    // Prescriptions and doses.
    QCoro::Task<QList<PrescripcionModel>> prescripciones(QString residenteId) const;
    QCoro::Task<> crearPrescripcion(QString residenteId, CuerpoPrescripcion cuerpo) const;
    QCoro::Task<> editarPrescripcion(QString id, CuerpoPrescripcion cuerpo) const;
    QCoro::Task<> suspender(QString id) const;
    QCoro::Task<> reponer(QString id, double unidades) const;
    // Registers a dose of the round: its own "fecha" and "horario" go back unchanged.
    QCoro::Task<> registrarToma(TomaModel toma, QString estado, std::optional<QString> nota) const;
    QCoro::Task<MedicacionDiaModel> medicacionDelDia(QDate dia) const;
    QCoro::Task<QList<StockBajoModel>> stockBajo() const;

    // Vital signs, evolutions, care and the shift feed.
    QCoro::Task<QList<SignoVitalModel>> signos(QString residenteId) const;
    QCoro::Task<> crearSigno(QString residenteId, CuerpoSignos cuerpo) const;
    QCoro::Task<QList<AnotacionModel>> evoluciones(QString residenteId) const;
    QCoro::Task<> crearEvolucion(QString residenteId, QString texto, QString tipo) const;
    QCoro::Task<QList<AnotacionModel>> cuidados(QString residenteId) const;
    QCoro::Task<> crearCuidado(QString residenteId, std::optional<QString> detalle, QString tipo) const;
    QCoro::Task<QList<CuidadosDelDiaModel>> cuidadosDelDia() const;
    QCoro::Task<QList<AnotacionModel>> parteDeTurno(int horas) const;

    // Incidents. `editarIncidencia` sends a partial change: {"resuelta_at": "2024-03-05"} or
    // {"familia_avisada": true}.
    QCoro::Task<QList<IncidenciaModel>> incidencias(QString residenteId) const;
    QCoro::Task<IncidenciaModel> crearIncidencia(QString residenteId, CuerpoIncidencia cuerpo) const;
    QCoro::Task<> editarIncidencia(QString id, Json cambio) const;
    QCoro::Task<QList<IncidenciaModel>> incidenciasAbiertas() const;

    // Attached files and the residence figures. An upload goes as a multipart form: "archivo" with
    // the bytes under the file name and the media type of its extension, "descripcion" only when
    // given and not empty, "incidencia_id" only when given. A download gives the raw bytes (none
    // for a reply without body).
    QCoro::Task<QList<AdjuntoResModel>> adjuntos(QString residenteId) const;
    QCoro::Task<> subirAdjunto(QString residenteId, QByteArray archivo, std::optional<QString> descripcion,
                               QString nombreArchivo,
                               std::optional<QString> incidenciaId = std::nullopt) const;
    QCoro::Task<QByteArray> bajarAdjunto(QString id) const;
    QCoro::Task<> borrarAdjunto(QString id) const;
    QCoro::Task<ResumenResidenciaModel> resumen() const;

    // The media type of a file name's extension; "application/octet-stream" when unknown.
    static QString tipoDeArchivo(const QString &nombreArchivo);

private:
    std::shared_ptr<ApiClient> api_;
};
