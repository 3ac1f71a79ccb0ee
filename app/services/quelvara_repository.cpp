/*
 * Maps each operation of the residence side to one HTTP request: a method picks the verb and path,
 * adds a query or body, and hands the pending request to the adapter that fits the reply. objeto
 * gives one model, lista a list of them, hecho no value, and bajar the bytes of a file. The
 * methods are plain functions that return the adapter's task, not coroutines, so paths, queries
 * and bodies are complete before the method returns. Anyone adding co_await to one must then also
 * mind how long the repository and its members live.
 */
#include "services/quelvara_repository.h"

#include "core/json/json_reader.h"
#include "core/network/pedido.h"

#include <QMimeDatabase>

using namespace pedido;

QuelvaraRepository::QuelvaraRepository(std::shared_ptr<ApiClient> api) : api_(std::move(api)) { }

// ---- residents ----

QCoro::Task<QList<ResidenteModel>> QuelvaraRepository::residentes(bool egresados,
                                                                  std::optional<QString> busqueda) const
{
    // The state filter is sent in both cases, so the service never has to assume one.
    Query query {
            {QStringLiteral("estado"), egresados ? QStringLiteral("egresados") : QStringLiteral("activos")}};
    // A missing search and a blank one both end as an empty text, so one test covers them: "  Ana
    // " searches for "Ana", while three spaces add no "search" at all.
    const QString texto = busqueda ? busqueda->trimmed() : QString();
    if (!texto.isEmpty())
        query.append({QStringLiteral("search"), texto});
    // The empty Json fills the body's place, because the query is the argument after it.
    return lista<ResidenteModel>(pedir(api_, Verbo::Get, QStringLiteral("/quelvara/residentes"), Json(), std::move(query)));
}

QCoro::Task<ResidenteModel> QuelvaraRepository::residente(QString id) const
{
    return objeto<ResidenteModel>(pedir(api_, Verbo::Get, ruta(u"/quelvara/residentes", id)));
}

// Does not call errores(); checking for a missing name is left to whoever fills the body. The
// reply is parsed into the new resident, so a FormatError here can come after the service has
// accepted the request.
QCoro::Task<ResidenteModel> QuelvaraRepository::crearResidente(CuerpoResidente cuerpo) const
{
    return objeto<ResidenteModel>(pedir(api_, Verbo::Post, QStringLiteral("/quelvara/residentes"), cuerpo.toJson()));
}

// Sends the whole body, not just the changes: a field left none in cuerpo goes as null. Fill
// cuerpo from the full resident before editing; only clinica and contacto drop out of the body
// when not given.
QCoro::Task<ResidenteModel> QuelvaraRepository::actualizarResidente(QString id, CuerpoResidente cuerpo) const
{
    return objeto<ResidenteModel>(pedir(api_, Verbo::Put, ruta(u"/quelvara/residentes", id), cuerpo.toJson()));
}

// The reason goes as typed, neither trimmed nor turned into null when blank.
QCoro::Task<> QuelvaraRepository::egreso(QString id, QDate fecha, QString motivo) const
{
    Json cuerpo = Json::object();
    cuerpo["fecha"] = json::str(fechaIso(fecha));
    cuerpo["motivo"] = json::str(motivo);
    return hecho(pedir(api_, Verbo::Post, ruta(u"/quelvara/residentes", id, u"egreso"), std::move(cuerpo)));
}

QCoro::Task<> QuelvaraRepository::reingreso(QString id) const
{
    return hecho(pedir(api_, Verbo::Post, ruta(u"/quelvara/residentes", id, u"reingreso")));
}

QCoro::Task<> QuelvaraRepository::asignarCama(QString residenteId, std::optional<QString> camaId) const
{
    Json cuerpo = Json::object();
    // The key is written even without a bed, since the null itself is the message that the
    // resident has none.
    cuerpo["cama_id"] = json::oNulo(camaId);
    return hecho(pedir(api_, Verbo::Post, ruta(u"/quelvara/residentes", residenteId, u"cama"), std::move(cuerpo)));
}

// ---- rooms and beds ----

QCoro::Task<MapaCamasModel> QuelvaraRepository::habitaciones() const
{
    return objeto<MapaCamasModel>(pedir(api_, Verbo::Get, QStringLiteral("/quelvara/habitaciones")));
}

QCoro::Task<> QuelvaraRepository::crearHabitacion(qint64 camas, QString nombre,
                                                  std::optional<QString> piso) const
{
    Json cuerpo = Json::object();
    cuerpo["nombre"] = json::str(nombre);
    // On creation a missing floor leaves the key out, whereas editarHabitacion sends null for it.
    // A floor given as an empty text is still sent here.
    if (piso)
        cuerpo["piso"] = json::str(*piso);
    // A number of beds, not a list. Later beds are added one by one, with a name, through
    // crearCama.
    cuerpo["camas"] = camas;
    return hecho(pedir(api_, Verbo::Post, QStringLiteral("/quelvara/habitaciones"), std::move(cuerpo)));
}

QCoro::Task<> QuelvaraRepository::editarHabitacion(QString id, QString nombre,
                                                   std::optional<QString> piso) const
{
    Json cuerpo = Json::object();
    cuerpo["nombre"] = json::str(nombre);
    // Written even when none, so that an edit can take the floor away from a room that had one.
    cuerpo["piso"] = json::oNulo(piso);
    return hecho(pedir(api_, Verbo::Put, ruta(u"/quelvara/habitaciones", id), std::move(cuerpo)));
}

QCoro::Task<> QuelvaraRepository::borrarHabitacion(QString id) const
{
    return hecho(pedir(api_, Verbo::Delete, ruta(u"/quelvara/habitaciones", id)));
}

// A bed is created under its room, but borrarCama addresses it by its own id alone.
QCoro::Task<> QuelvaraRepository::crearCama(QString habitacionId, QString nombre) const
{
    Json cuerpo = Json::object();
    cuerpo["nombre"] = json::str(nombre);
    return hecho(pedir(api_, Verbo::Post, ruta(u"/quelvara/habitaciones", habitacionId, u"camas"), std::move(cuerpo)));
}

QCoro::Task<> QuelvaraRepository::borrarCama(QString id) const
{
    return hecho(pedir(api_, Verbo::Delete, ruta(u"/quelvara/camas", id)));
}

// ---- contacts, diagnoses, catalogues ----

QCoro::Task<> QuelvaraRepository::crearContacto(QString residenteId, CuerpoContacto cuerpo) const
{
    return hecho(pedir(api_, Verbo::Post, ruta(u"/quelvara/residentes", residenteId, u"contactos"), cuerpo.toJson()));
}

// The id is the contact's, not the resident's, because only creating and listing go through the
// resident's path. Diagnoses, prescriptions, incidents and attached files follow the same pattern.
QCoro::Task<> QuelvaraRepository::editarContacto(QString id, CuerpoContacto cuerpo) const
{
    return hecho(pedir(api_, Verbo::Put, ruta(u"/quelvara/contactos", id), cuerpo.toJson()));
}

QCoro::Task<> QuelvaraRepository::borrarContacto(QString id) const
{
    return hecho(pedir(api_, Verbo::Delete, ruta(u"/quelvara/contactos", id)));
}

QCoro::Task<> QuelvaraRepository::crearDiagnostico(QString residenteId, Cie10Model diagnostico) const
{
    Json cuerpo = Json::object();
    // An empty code becomes a Json null rather than an empty text. The explicit Json around
    // json::str gives both branches of the conditional the same type.
    cuerpo["cie10"] = diagnostico.codigo.isEmpty() ? Json() : Json(json::str(diagnostico.codigo));
    cuerpo["descripcion"] = json::str(diagnostico.descripcion);
    return hecho(
            pedir(api_, Verbo::Post, ruta(u"/quelvara/residentes", residenteId, u"diagnosticos"), std::move(cuerpo)));
}

QCoro::Task<> QuelvaraRepository::borrarDiagnostico(QString id) const
{
    return hecho(pedir(api_, Verbo::Delete, ruta(u"/quelvara/diagnosticos", id)));
}

// Adds "search" without trimming or testing it, unlike residentes, so any minimum length has to be
// enforced by the caller.
QCoro::Task<QList<Cie10Model>> QuelvaraRepository::cie10(QString busqueda) const
{
    Query query {{QStringLiteral("search"), busqueda}};
    return lista<Cie10Model>(pedir(api_, Verbo::Get, QStringLiteral("/quelvara/cie10"), Json(), std::move(query)));
}

QCoro::Task<QList<MedicamentoCatalogoModel>> QuelvaraRepository::medicamentos(QString busqueda) const
{
    Query query {{QStringLiteral("search"), busqueda}};
    return lista<MedicamentoCatalogoModel>(
            pedir(api_, Verbo::Get, QStringLiteral("/quelvara/medicamentos"), Json(), std::move(query)));
}

// ---- prescriptions and doses ----

QCoro::Task<QList<PrescripcionModel>> QuelvaraRepository::prescripciones(QString residenteId) const
{
    return lista<PrescripcionModel>(
            pedir(api_, Verbo::Get, ruta(u"/quelvara/residentes", residenteId, u"prescripciones")));
}

QCoro::Task<> QuelvaraRepository::crearPrescripcion(QString residenteId, CuerpoPrescripcion cuerpo) const
{
    return hecho(
            pedir(api_, Verbo::Post, ruta(u"/quelvara/residentes", residenteId, u"prescripciones"), cuerpo.toJson()));
}

// Replaces with the full body, as in actualizarResidente. Note that a cuerpo without
// unidadesPorToma sends 1, so an edit must carry over the present value, say 0.5, to keep it.
QCoro::Task<> QuelvaraRepository::editarPrescripcion(QString id, CuerpoPrescripcion cuerpo) const
{
    return hecho(pedir(api_, Verbo::Put, ruta(u"/quelvara/prescripciones", id), cuerpo.toJson()));
}

// Sends no body; the prescription's id in the path says everything.
QCoro::Task<> QuelvaraRepository::suspender(QString id) const
{
    return hecho(pedir(api_, Verbo::Post, ruta(u"/quelvara/prescripciones", id, u"suspender")));
}

// Units are a double so that parts of a unit can be entered, such as 7.5. Zero and negative values
// are not stopped here.
QCoro::Task<> QuelvaraRepository::reponer(QString id, double unidades) const
{
    Json cuerpo = Json::object();
    cuerpo["unidades"] = unidades;
    return hecho(pedir(api_, Verbo::Post, ruta(u"/quelvara/prescripciones", id, u"reponer"), std::move(cuerpo)));
}

QCoro::Task<> QuelvaraRepository::registrarToma(TomaModel toma, QString estado,
                                                std::optional<QString> nota) const
{
    // The prescription in the path plus the date and time in the body single out the dose. Both
    // are texts taken from the round and are not parsed or formatted again, so they match what the
    // service gave. A missing note leaves its key out.
    Json cuerpo = Json::object();
    cuerpo["fecha"] = json::str(toma.fecha);
    cuerpo["horario"] = json::str(toma.horario);
    cuerpo["estado"] = json::str(estado);
    if (nota)
        cuerpo["nota"] = json::str(*nota);
    return hecho(pedir(api_, Verbo::Post, ruta(u"/quelvara/prescripciones", toma.prescripcionId, u"registrar"),
                       std::move(cuerpo)));
}

// The round comes back as one object for the day, hence objeto and not lista.
QCoro::Task<MedicacionDiaModel> QuelvaraRepository::medicacionDelDia(QDate dia) const
{
    Query query {{QStringLiteral("fecha"), fechaIso(dia)}};
    return objeto<MedicacionDiaModel>(
            pedir(api_, Verbo::Get, QStringLiteral("/quelvara/medicacion/dia"), Json(), std::move(query)));
}

// Takes no resident: the request carries neither an id nor a filter.
QCoro::Task<QList<StockBajoModel>> QuelvaraRepository::stockBajo() const
{
    return lista<StockBajoModel>(pedir(api_, Verbo::Get, QStringLiteral("/quelvara/medicacion/stock-bajo")));
}

// ---- vital signs, evolutions, care ----

QCoro::Task<QList<SignoVitalModel>> QuelvaraRepository::signos(QString residenteId) const
{
    return lista<SignoVitalModel>(pedir(api_, Verbo::Get, ruta(u"/quelvara/residentes", residenteId, u"signos")));
}

// Measurements left none travel as null, so one entry may hold just a pulse, for example.
QCoro::Task<> QuelvaraRepository::crearSigno(QString residenteId, CuerpoSignos cuerpo) const
{
    return hecho(pedir(api_, Verbo::Post, ruta(u"/quelvara/residentes", residenteId, u"signos"), cuerpo.toJson()));
}

QCoro::Task<QList<AnotacionModel>> QuelvaraRepository::evoluciones(QString residenteId) const
{
    return lista<AnotacionModel>(pedir(api_, Verbo::Get, ruta(u"/quelvara/residentes", residenteId, u"evoluciones")));
}

// Text comes before type in the parameters and both are QString, so swapped arguments would
// compile and go out under the wrong keys.
QCoro::Task<> QuelvaraRepository::crearEvolucion(QString residenteId, QString texto, QString tipo) const
{
    Json cuerpo = Json::object();
    cuerpo["tipo"] = json::str(tipo);
    cuerpo["texto"] = json::str(texto);
    return hecho(pedir(api_, Verbo::Post, ruta(u"/quelvara/residentes", residenteId, u"evoluciones"), std::move(cuerpo)));
}

QCoro::Task<QList<AnotacionModel>> QuelvaraRepository::cuidados(QString residenteId) const
{
    return lista<AnotacionModel>(pedir(api_, Verbo::Get, ruta(u"/quelvara/residentes", residenteId, u"cuidados")));
}

// The detail is left out when none, but a given empty text is sent. As in crearEvolucion, the type
// is the last parameter.
QCoro::Task<> QuelvaraRepository::crearCuidado(QString residenteId, std::optional<QString> detalle,
                                               QString tipo) const
{
    Json cuerpo = Json::object();
    cuerpo["tipo"] = json::str(tipo);
    if (detalle)
        cuerpo["detalle"] = json::str(*detalle);
    return hecho(pedir(api_, Verbo::Post, ruta(u"/quelvara/residentes", residenteId, u"cuidados"), std::move(cuerpo)));
}

QCoro::Task<QList<CuidadosDelDiaModel>> QuelvaraRepository::cuidadosDelDia() const
{
    return lista<CuidadosDelDiaModel>(pedir(api_, Verbo::Get, QStringLiteral("/quelvara/cuidados/dia")));
}

// The hours travel as decimal text, 12 as "12", with no limits applied here. Entries use the same
// model as evolutions and care notes.
QCoro::Task<QList<AnotacionModel>> QuelvaraRepository::parteDeTurno(int horas) const
{
    Query query {{QStringLiteral("horas"), QString::number(horas)}};
    return lista<AnotacionModel>(pedir(api_, Verbo::Get, QStringLiteral("/quelvara/parte-de-turno"), Json(), std::move(query)));
}

// ---- incidents ----

QCoro::Task<QList<IncidenciaModel>> QuelvaraRepository::incidencias(QString residenteId) const
{
    return lista<IncidenciaModel>(pedir(api_, Verbo::Get, ruta(u"/quelvara/residentes", residenteId, u"incidencias")));
}

// Unlike the other creations below a resident, this one returns the saved record, so the caller
// has it without reloading the list.
QCoro::Task<IncidenciaModel> QuelvaraRepository::crearIncidencia(QString residenteId,
                                                                 CuerpoIncidencia cuerpo) const
{
    return objeto<IncidenciaModel>(
            pedir(api_, Verbo::Post, ruta(u"/quelvara/residentes", residenteId, u"incidencias"), cuerpo.toJson()));
}

// Passes cambio on as it is, so the caller builds the Json itself and should include only the keys
// that are to change; CuerpoIncidencia would write all of its own.
QCoro::Task<> QuelvaraRepository::editarIncidencia(QString id, Json cambio) const
{
    return hecho(pedir(api_, Verbo::Put, ruta(u"/quelvara/incidencias", id), std::move(cambio)));
}

QCoro::Task<QList<IncidenciaModel>> QuelvaraRepository::incidenciasAbiertas() const
{
    return lista<IncidenciaModel>(pedir(api_, Verbo::Get, QStringLiteral("/quelvara/incidencias/abiertas")));
}

// ---- attached files, summary ----

QCoro::Task<QList<AdjuntoResModel>> QuelvaraRepository::adjuntos(QString residenteId) const
{
    return lista<AdjuntoResModel>(pedir(api_, Verbo::Get, ruta(u"/quelvara/residentes", residenteId, u"adjuntos")));
}

QCoro::Task<> QuelvaraRepository::subirAdjunto(QString residenteId, QByteArray archivo,
                                               std::optional<QString> descripcion, QString nombreArchivo,
                                               std::optional<QString> incidenciaId) const
{
    ApiClient::Multipart form;
    // An empty description is dropped, but the incident id below is only tested for presence, so a
    // caller without an incident must pass none and not an empty text.
    if (descripcion && !descripcion->isEmpty())
        form.fields.append({QStringLiteral("descripcion"), *descripcion});
    if (incidenciaId)
        form.fields.append({QStringLiteral("incidencia_id"), *incidenciaId});
    // Has to be worked out before the next statement, which moves the file name away; the bytes
    // are moved as well, to spare a copy of a large file.
    const QString tipo = tipoDeArchivo(nombreArchivo);
    form.files.append({QStringLiteral("archivo"), std::move(nombreArchivo), tipo, std::move(archivo)});
    // Goes through subir because the form is multipart, where the other writes send Json through
    // pedir.
    return hecho(subir(api_, ruta(u"/quelvara/residentes", residenteId, u"adjuntos"), std::move(form)));
}

QCoro::Task<QByteArray> QuelvaraRepository::bajarAdjunto(QString id) const
{
    // The reply is a file, so none of the Json adapters is involved and the bytes come back
    // unparsed.
    return bajar(api_, ruta(u"/quelvara/adjuntos", id));
}

QCoro::Task<> QuelvaraRepository::borrarAdjunto(QString id) const
{
    return hecho(pedir(api_, Verbo::Delete, ruta(u"/quelvara/adjuntos", id)));
}

QCoro::Task<ResumenResidenciaModel> QuelvaraRepository::resumen() const
{
    return objeto<ResumenResidenciaModel>(pedir(api_, Verbo::Get, QStringLiteral("/quelvara/resumen")));
}

// Looks at the name only: the file need not exist on disk, and its content is never examined.
// "informe.pdf" gives "application/pdf", while "informe", having no extension, falls back to the
// generic type.
QString QuelvaraRepository::tipoDeArchivo(const QString &nombreArchivo)
{
    // Static, so the database object is built on the first call and shared by later ones.
    static const QMimeDatabase base;
    const QMimeType tipo = base.mimeTypeForFile(nombreArchivo, QMimeDatabase::MatchExtension);
    // For an extension it does not know Qt returns its default type, which is a valid one, so
    // isValid() alone would not catch that case.
    if (!tipo.isValid() || tipo.isDefault())
        return QStringLiteral("application/octet-stream");
    return tipo.name();
}
