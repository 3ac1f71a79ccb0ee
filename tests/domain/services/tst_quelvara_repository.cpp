// QuelvaraRepository against the fake service serving the stand-in's residence routes: each
// operation's request (method, path, query, body with its nulls and omissions), the reading of the
// demo replies, the refusal of a bare array, multipart uploads and identifiers in paths.

#include "core/json/json_reader.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "registro_pruebas.h"
#include "services/quelvara_repository.h"
#include "test_helpers.h"

#include <QTest>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace {

using Query = QList<QPair<QString, QString>>;
using Llamada = std::function<QCoro::Task<int>(const QuelvaraRepository &)>;

// One operation: what it is called with, the request it must send and how many elements it reads
// from the demo reply (-1 for a write).
struct Caso
{
    // Becomes the data row's name in operaciones_data, so keep it distinct to be able to tell
    // failures apart.
    const char *nombre;
    // Makes the call and reduces its result to an int through cuenta, uno or escritura, so that
    // operations with different return types fit in one table.
    Llamada llamar;
    QByteArray metodo;
    QString ruta; // below /gestion/api/quelvara
    // Compared as an ordered list with decoded values: the parameters must be written in the order
    // in which they are sent.
    Query query;
    Json cuerpo; // null: no body at all
    // Writes that return nothing leave the default. Those that read a record back, such as
    // crearResidente, state 1.
    int elementos = -1;
};

// Counts the elements of a list operation. The task is taken by value so that it lives in this
// coroutine's frame; a reference would dangle once the calling lambda has returned.
template<typename T>
QCoro::Task<int> cuenta(QCoro::Task<QList<T>> tarea)
{
    const QList<T> lista = co_await std::move(tarea);
    co_return int(lista.size());
}

// Gives -1 once the write has finished. A failure leaves through co_await as an exception, so it
// can't be mistaken for that value.
QCoro::Task<int> escritura(QCoro::Task<> tarea)
{
    co_await std::move(tarea);
    co_return -1;
}

// The value read is dropped; reaching 1 means the reply was accepted by the reader, and nothing is
// said about its fields.
template<typename T>
QCoro::Task<int> uno(QCoro::Task<T> tarea)
{
    co_await std::move(tarea);
    co_return 1;
}

// A dose at a fixed date and time. registrarToma takes the path from prescripcionId and the body
// from fecha and horario, so these three are enough.
TomaModel toma(const QString &prescripcion)
{
    TomaModel t;
    t.prescripcionId = prescripcion;
    t.fecha = QStringLiteral("2024-03-05");
    t.horario = QStringLiteral("08:00");
    return t;
}

// Mixes the kinds of input the body has to normalise: padded text, blank text, an empty string,
// unset options and fields never touched. The expected JSON is in the "crearResidente con clínica
// y contacto" case.
CuerpoResidente residenteCompletoQuelvaraRepository()
{
    CuerpoResidente c;
    c.nombre = QStringLiteral("  Ana Pérez ");
    c.dni = QStringLiteral("12345678");
    c.telefono = QStringLiteral("   "); // blank: null
    // A leap day, expected in the body as "1940-02-29".
    c.fechaNacimiento = QDate(1940, 2, 29);
    c.sexo = QStringLiteral("F");
    c.fechaIngreso = QDate(2024, 3, 5);
    c.dieta = QStringLiteral(" Blanda ");
    c.camaId = QStringLiteral("cama-02");
    // Having this group adds both "medico_cabecera" and "alergias" to the body; the unset second
    // value is sent as null.
    c.clinica = CuerpoResidente::Clinica {QStringLiteral("Dra. Ruiz"), std::nullopt};
    // Inside the contact the unset phone and the empty e-mail both end up as null, and the name
    // loses its spaces.
    c.contacto = CuerpoResidente::Contacto {QStringLiteral(" Luis "), QStringLiteral("hijo"), std::nullopt,
                                            QString()};
    return c;
}

// The table is built anew on each call and rows refer to it by position, so it must come out the
// same every time. The element counts depend on the demo data loaded by init(): changing those
// route files means changing the counts here.
QList<Caso> casos()
{
    // A default-constructed Json is null, which in this table means that the request must carry no
    // body.
    const Json nulo;
    QList<Caso> c;
    // Residents.
    c.append({"residentes activos con búsqueda",
              [](const QuelvaraRepository &r) {
                  // The resident search is trimmed before it is sent, and the flag false selects
                  // "activos".
                  return cuenta(r.residentes(false, QStringLiteral("  maria ")));
              },
              "GET",
              "/residentes",
              {{"estado", "activos"}, {"search", "maria"}},
              nulo,
              1}); // the stand-in filters its list: María Cristina Sosa
    // A search made of spaces is empty after trimming and adds no parameter, the same as having no
    // search in the next case.
    c.append({"residentes egresados, búsqueda en blanco",
              [](const QuelvaraRepository &r) { return cuenta(r.residentes(true, QStringLiteral("   "))); },
              "GET",
              "/residentes",
              {{"estado", "egresados"}},
              nulo,
              2});
    c.append({"residentes sin búsqueda",
              [](const QuelvaraRepository &r) { return cuenta(r.residentes(false, std::nullopt)); },
              "GET",
              "/residentes",
              {{"estado", "activos"}},
              nulo,
              6});
    c.append({"residente",
              [](const QuelvaraRepository &r) { return uno(r.residente(QStringLiteral("res-0001"))); },
              "GET",
              "/residentes/res-0001",
              {},
              nulo,
              1});
    // Fields the input never set, such as "obra_social" or "movilidad", still travel as null, so
    // the body has the same keys whatever was filled in, apart from the optional clinical and
    // contact groups.
    c.append({"crearResidente con clínica y contacto",
              [](const QuelvaraRepository &r) { return uno(r.crearResidente(residenteCompletoQuelvaraRepository())); },
              "POST",
              "/residentes",
              {},
              Json {{"nombre", "Ana Pérez"},
                    {"dni", "12345678"},
                    {"telefono", nullptr},
                    {"fecha_nacimiento", "1940-02-29"},
                    {"sexo", "F"},
                    {"obra_social", nullptr},
                    {"nro_afiliado", nullptr},
                    {"fecha_ingreso", "2024-03-05"},
                    {"dieta", "Blanda"},
                    {"movilidad", nullptr},
                    {"observaciones", nullptr},
                    {"cama_id", "cama-02"},
                    {"medico_cabecera", "Dra. Ruiz"},
                    {"alergias", nullptr},
                    {"contacto",
                     {{"nombre", "Luis"}, {"vinculo", "hijo"}, {"telefono", nullptr}, {"email", nullptr}}}},
              1});
    // Without the clinical group "medico_cabecera" and "alergias" are absent, not null, and so is
    // "contacto". The edit therefore says nothing about them, while each plain field left unset is
    // sent as an explicit null.
    c.append({"actualizarResidente sin clínica",
              [](const QuelvaraRepository &r) {
                  CuerpoResidente cuerpo;
                  cuerpo.nombre = QStringLiteral("Osvaldo");
                  return uno(r.actualizarResidente(QStringLiteral("res-0002"), cuerpo));
              },
              "PUT",
              "/residentes/res-0002",
              {},
              Json {{"nombre", "Osvaldo"},
                    {"dni", nullptr},
                    {"telefono", nullptr},
                    {"fecha_nacimiento", nullptr},
                    {"sexo", nullptr},
                    {"obra_social", nullptr},
                    {"nro_afiliado", nullptr},
                    {"fecha_ingreso", nullptr},
                    {"dieta", nullptr},
                    {"movilidad", nullptr},
                    {"observaciones", nullptr},
                    {"cama_id", nullptr}},
              1});
    c.append({"egreso",
              [](const QuelvaraRepository &r) {
                  return escritura(
                          r.egreso(QStringLiteral("res-0003"), QDate(2024, 3, 5), QStringLiteral("alta")));
              },
              "POST",
              "/residentes/res-0003/egreso",
              {},
              Json {{"fecha", "2024-03-05"}, {"motivo", "alta"}}});
    // An action with nothing to say is a POST with an empty body, not with {} or null.
    c.append({"reingreso",
              [](const QuelvaraRepository &r) { return escritura(r.reingreso(QStringLiteral("res-0007"))); },
              "POST",
              "/residentes/res-0007/reingreso",
              {},
              nulo});
    c.append({"asignarCama",
              [](const QuelvaraRepository &r) {
                  return escritura(r.asignarCama(QStringLiteral("res-0001"), QStringLiteral("cama-04")));
              },
              "POST",
              "/residentes/res-0001/cama",
              {},
              Json {{"cama_id", "cama-04"}}});
    // Having no bed is an explicit null; an empty object would not say that the bed is being taken
    // away.
    c.append({"asignarCama sin cama",
              [](const QuelvaraRepository &r) {
                  return escritura(r.asignarCama(QStringLiteral("res-0001"), std::nullopt));
              },
              "POST",
              "/residentes/res-0001/cama",
              {},
              Json {{"cama_id", nullptr}}});
    // Rooms and beds.
    c.append({"habitaciones",
              [](const QuelvaraRepository &r) { return uno(r.habitaciones()); },
              "GET",
              "/habitaciones",
              {},
              nulo,
              1});
    // A new room without a floor omits "piso", while the edit below sends it as null. The two
    // bodies follow different rules and should not be merged into one builder without keeping
    // that. The bed count is the first argument.
    c.append({"crearHabitacion sin piso",
              [](const QuelvaraRepository &r) {
                  return escritura(r.crearHabitacion(2, QStringLiteral("Habitación 5"), std::nullopt));
              },
              "POST",
              "/habitaciones",
              {},
              Json {{"nombre", "Habitación 5"}, {"camas", 2}}});
    c.append({"crearHabitacion con piso",
              [](const QuelvaraRepository &r) {
                  return escritura(r.crearHabitacion(1, QStringLiteral("H6"), QStringLiteral("PB")));
              },
              "POST",
              "/habitaciones",
              {},
              Json {{"nombre", "H6"}, {"piso", "PB"}, {"camas", 1}}});
    // Null here and not an omission, so the request states that the room has no floor. An edit
    // carries no bed count.
    c.append({"editarHabitacion sin piso",
              [](const QuelvaraRepository &r) {
                  return escritura(
                          r.editarHabitacion(QStringLiteral("hab-1"), QStringLiteral("H1"), std::nullopt));
              },
              "PUT",
              "/habitaciones/hab-1",
              {},
              Json {{"nombre", "H1"}, {"piso", nullptr}}});
    c.append({"borrarHabitacion",
              [](const QuelvaraRepository &r) {
                  return escritura(r.borrarHabitacion(QStringLiteral("hab-1")));
              },
              "DELETE",
              "/habitaciones/hab-1",
              {},
              nulo});
    c.append({"crearCama",
              [](const QuelvaraRepository &r) {
                  return escritura(r.crearCama(QStringLiteral("hab-1"), QStringLiteral("Cama C")));
              },
              "POST",
              "/habitaciones/hab-1/camas",
              {},
              Json {{"nombre", "Cama C"}}});
    c.append({"borrarCama",
              [](const QuelvaraRepository &r) { return escritura(r.borrarCama(QStringLiteral("cama-03"))); },
              "DELETE",
              "/camas/cama-03",
              {},
              nulo});
    // Contacts, diagnoses, catalogues.
    c.append({"crearContacto",
              [](const QuelvaraRepository &r) {
                  // Filled by position, so reordering the fields of CuerpoContacto would silently
                  // swap values of the same type. The name is trimmed, the phone keeps its inner
                  // spaces and the empty e-mail becomes null.
                  CuerpoContacto cuerpo {QStringLiteral(" Marta "), QStringLiteral("hija"),
                                         QStringLiteral("011 15 1234-5678"), QString(), true};
                  return escritura(r.crearContacto(QStringLiteral("res-0001"), cuerpo));
              },
              "POST",
              "/residentes/res-0001/contactos",
              {},
              Json {{"nombre", "Marta"},
                    {"vinculo", "hija"},
                    {"telefono", "011 15 1234-5678"},
                    {"email", nullptr},
                    {"responsable", true}}});
    c.append({"editarContacto",
              [](const QuelvaraRepository &r) {
                  // Only the name is set: the texts go as null, but "responsable" is a plain flag
                  // and goes as false.
                  CuerpoContacto cuerpo;
                  cuerpo.nombre = QStringLiteral("Marta");
                  return escritura(r.editarContacto(QStringLiteral("co-7"), cuerpo));
              },
              "PUT",
              "/contactos/co-7",
              {},
              Json {{"nombre", "Marta"},
                    {"vinculo", nullptr},
                    {"telefono", nullptr},
                    {"email", nullptr},
                    {"responsable", false}}});
    c.append({"borrarContacto",
              [](const QuelvaraRepository &r) { return escritura(r.borrarContacto(QStringLiteral("co-7"))); },
              "DELETE",
              "/contactos/co-7",
              {},
              nulo});
    c.append({"crearDiagnostico codificado",
              [](const QuelvaraRepository &r) {
                  const Cie10Model d {QStringLiteral("F03"), QStringLiteral("Demencia")};
                  return escritura(r.crearDiagnostico(QStringLiteral("res-0001"), d));
              },
              "POST",
              "/residentes/res-0001/diagnosticos",
              {},
              Json {{"cie10", "F03"}, {"descripcion", "Demencia"}}});
    // An empty code marks a diagnosis written as free text, and is sent as null, not as "".
    c.append({"crearDiagnostico libre",
              [](const QuelvaraRepository &r) {
                  const Cie10Model d {QString(), QStringLiteral("Hipoacusia")};
                  return escritura(r.crearDiagnostico(QStringLiteral("res-0001"), d));
              },
              "POST",
              "/residentes/res-0001/diagnosticos",
              {},
              Json {{"cie10", nullptr}, {"descripcion", "Hipoacusia"}}});
    c.append({"borrarDiagnostico",
              [](const QuelvaraRepository &r) {
                  return escritura(r.borrarDiagnostico(QStringLiteral("dg-2")));
              },
              "DELETE",
              "/diagnosticos/dg-2",
              {},
              nulo});
    // Unlike the resident search, an empty text is still sent here as "search=" with no value, and
    // the demo reply brings 10 entries.
    c.append({"cie10 con texto vacío",
              [](const QuelvaraRepository &r) { return cuenta(r.cie10(QString())); },
              "GET",
              "/cie10",
              {{"search", ""}},
              nulo,
              10});
    // The text goes out with its spaces. Trimming it in the repository would break this
    // expectation even if the results stayed the same.
    c.append({"medicamentos sin recortar",
              [](const QuelvaraRepository &r) { return cuenta(r.medicamentos(QStringLiteral(" Los "))); },
              "GET",
              "/medicamentos",
              {{"search", " Los "}},
              nulo,
              1}); // the stand-in trims and filters: one medicine holds "los"
    // Prescriptions and doses.
    c.append(
            {"prescripciones",
             [](const QuelvaraRepository &r) { return cuenta(r.prescripciones(QStringLiteral("res-0001"))); },
             "GET",
             "/residentes/res-0001/prescripciones",
             {},
             nulo,
             3});
    c.append({"crearPrescripcion",
              [](const QuelvaraRepository &r) {
                  CuerpoPrescripcion cuerpo;
                  cuerpo.medicamentoId = 12;
                  cuerpo.medicamento = QStringLiteral(" Losartán 50 ");
                  // Given out of order on purpose: 20:00, 08:00, 14:00 must be sent as 08:00,
                  // 14:00, 20:00.
                  cuerpo.horarios
                          = {QStringLiteral("20:00"), QStringLiteral("08:00"), QStringLiteral("14:00")};
                  cuerpo.desde = QDate(2024, 3, 5);
                  // Stock is a decimal quantity, so 30 travels as 30.0. The difference counts,
                  // because bodies are compared as dumped text, where "30" and "30.0" are not
                  // equal. The untouched units per dose go as 1.0.
                  cuerpo.stockUnidades = 30;
                  return escritura(r.crearPrescripcion(QStringLiteral("res-0001"), cuerpo));
              },
              "POST",
              "/residentes/res-0001/prescripciones",
              {},
              Json {{"medicamento_id", 12},
                    {"medicamento", "Losartán 50"},
                    {"dosis", nullptr},
                    {"via", nullptr},
                    {"horarios", {"08:00", "14:00", "20:00"}},
                    {"desde", "2024-03-05"},
                    {"hasta", nullptr},
                    {"indicaciones", nullptr},
                    {"stock_unidades", 30.0},
                    {"unidades_por_toma", 1.0}}});
    c.append({"editarPrescripcion",
              [](const QuelvaraRepository &r) {
                  // With no times the body carries an empty array, not null, unlike the other
                  // fields left unset here.
                  CuerpoPrescripcion cuerpo;
                  cuerpo.medicamento = QStringLiteral("Enalapril");
                  cuerpo.dosis = QStringLiteral("10 mg");
                  cuerpo.unidadesPorToma = 0.5;
                  return escritura(r.editarPrescripcion(QStringLiteral("pr-0001"), cuerpo));
              },
              "PUT",
              "/prescripciones/pr-0001",
              {},
              Json {{"medicamento_id", nullptr},
                    {"medicamento", "Enalapril"},
                    {"dosis", "10 mg"},
                    {"via", nullptr},
                    {"horarios", Json::array()},
                    {"desde", nullptr},
                    {"hasta", nullptr},
                    {"indicaciones", nullptr},
                    {"stock_unidades", nullptr},
                    {"unidades_por_toma", 0.5}}});
    c.append({"suspender",
              [](const QuelvaraRepository &r) { return escritura(r.suspender(QStringLiteral("pr-0001"))); },
              "POST",
              "/prescripciones/pr-0001/suspender",
              {},
              nulo});
    // Units may be fractional: 2.5 must arrive without rounding.
    c.append(
            {"reponer",
             [](const QuelvaraRepository &r) { return escritura(r.reponer(QStringLiteral("pr-0001"), 2.5)); },
             "POST",
             "/prescripciones/pr-0001/reponer",
             {},
             Json {{"unidades", 2.5}}});
    // Without a note the key is left out altogether; the next case shows it present. The
    // prescription id appears only in the path, not in the body.
    c.append({"registrarToma sin nota",
              [](const QuelvaraRepository &r) {
                  return escritura(r.registrarToma(toma(QStringLiteral("pr-0004")), QStringLiteral("dada"),
                                                   std::nullopt));
              },
              "POST",
              "/prescripciones/pr-0004/registrar",
              {},
              Json {{"fecha", "2024-03-05"}, {"horario", "08:00"}, {"estado", "dada"}}});
    c.append({"registrarToma con nota",
              [](const QuelvaraRepository &r) {
                  return escritura(r.registrarToma(toma(QStringLiteral("pr-0004")), QStringLiteral("omitida"),
                                                   QStringLiteral("Dormía")));
              },
              "POST",
              "/prescripciones/pr-0004/registrar",
              {},
              Json {{"fecha", "2024-03-05"},
                    {"horario", "08:00"},
                    {"estado", "omitida"},
                    {"nota", "Dormía"}}});
    // The day goes in the query in ISO form. The result is one object and not a list, hence uno
    // and a count of 1.
    c.append({"medicacionDelDia",
              [](const QuelvaraRepository &r) { return uno(r.medicacionDelDia(QDate(2026, 12, 16))); },
              "GET",
              "/medicacion/dia",
              {{"fecha", "2026-12-16"}},
              nulo,
              1});
    c.append({"stockBajo",
              [](const QuelvaraRepository &r) { return cuenta(r.stockBajo()); },
              "GET",
              "/medicacion/stock-bajo",
              {},
              nulo,
              3});
    // Vital signs, evolutions, care, shift feed.
    c.append({"signos",
              [](const QuelvaraRepository &r) { return cuenta(r.signos(QStringLiteral("res-0001"))); },
              "GET",
              "/residentes/res-0001/signos",
              {},
              nulo,
              3});
    c.append({"crearSigno",
              [](const QuelvaraRepository &r) {
                  // Measurements not taken are sent as null, never as 0, which would look like a
                  // reading. Pulse stays an integer, 72, while the weight 61 is a decimal and goes
                  // as 61.0.
                  CuerpoSignos cuerpo;
                  cuerpo.pulso = 72;
                  cuerpo.temperatura = 36.5;
                  cuerpo.pesoKg = 61;
                  return escritura(r.crearSigno(QStringLiteral("res-0001"), cuerpo));
              },
              "POST",
              "/residentes/res-0001/signos",
              {},
              Json {{"presion_sistolica", nullptr},
                    {"presion_diastolica", nullptr},
                    {"pulso", 72},
                    {"temperatura", 36.5},
                    {"saturacion", nullptr},
                    {"glucemia", nullptr},
                    {"peso_kg", 61.0},
                    {"nota", nullptr}}});
    c.append({"evoluciones",
              [](const QuelvaraRepository &r) { return cuenta(r.evoluciones(QStringLiteral("res-0001"))); },
              "GET",
              "/residentes/res-0001/evoluciones",
              {},
              nulo,
              4});
    // The text comes before the type in the call. Both are strings, so swapping them would compile
    // and only the body comparison would notice.
    c.append({"crearEvolucion",
              [](const QuelvaraRepository &r) {
                  return escritura(r.crearEvolucion(QStringLiteral("res-0001"), QStringLiteral("Buen ánimo"),
                                                    QStringLiteral("medica")));
              },
              "POST",
              "/residentes/res-0001/evoluciones",
              {},
              Json {{"tipo", "medica"}, {"texto", "Buen ánimo"}}});
    c.append({"cuidados",
              [](const QuelvaraRepository &r) { return cuenta(r.cuidados(QStringLiteral("res-0001"))); },
              "GET",
              "/residentes/res-0001/cuidados",
              {},
              nulo,
              5});
    // The optional detail is the second argument and the type the third. With no detail the key is
    // omitted, not sent as null.
    c.append({"crearCuidado sin detalle",
              [](const QuelvaraRepository &r) {
                  return escritura(r.crearCuidado(QStringLiteral("res-0001"), std::nullopt,
                                                  QStringLiteral("higiene")));
              },
              "POST",
              "/residentes/res-0001/cuidados",
              {},
              Json {{"tipo", "higiene"}}});
    c.append({"crearCuidado con detalle",
              [](const QuelvaraRepository &r) {
                  return escritura(r.crearCuidado(QStringLiteral("res-0001"), QStringLiteral("Ducha"),
                                                  QStringLiteral("higiene")));
              },
              "POST",
              "/residentes/res-0001/cuidados",
              {},
              Json {{"tipo", "higiene"}, {"detalle", "Ducha"}}});
    // Sends no date, unlike medicacionDelDia, so the service decides which day it answers for.
    c.append({"cuidadosDelDia",
              [](const QuelvaraRepository &r) { return cuenta(r.cuidadosDelDia()); },
              "GET",
              "/cuidados/dia",
              {},
              nulo,
              6});
    // The number of hours travels as text in the query, so 12 is compared with "12".
    c.append({"parteDeTurno",
              [](const QuelvaraRepository &r) { return cuenta(r.parteDeTurno(12)); },
              "GET",
              "/parte-de-turno",
              {{"horas", "12"}},
              nulo,
              14});
    // Incidents.
    c.append({"incidencias",
              [](const QuelvaraRepository &r) { return cuenta(r.incidencias(QStringLiteral("res-0003"))); },
              "GET",
              "/residentes/res-0003/incidencias",
              {},
              nulo,
              2});
    c.append({"crearIncidencia",
              [](const QuelvaraRepository &r) {
                  // Filled by position: type, severity, description, actions taken and whether the
                  // family was told. The description is trimmed and the actions, being only
                  // spaces, become null.
                  CuerpoIncidencia cuerpo {QStringLiteral("caida"), QStringLiteral("leve"),
                                           QStringLiteral(" Resbaló en el baño "), QStringLiteral("  "),
                                           false};
                  // Reads the created incident back from the reply, so this write counts 1 and not
                  // -1.
                  return uno(r.crearIncidencia(QStringLiteral("res-0001"), cuerpo));
              },
              "POST",
              "/residentes/res-0001/incidencias",
              {},
              Json {{"tipo", "caida"},
                    {"gravedad", "leve"},
                    {"descripcion", "Resbaló en el baño"},
                    {"acciones", nullptr},
                    {"familia_avisada", false}},
              1});
    c.append({"editarIncidencia",
              [](const QuelvaraRepository &r) {
                  // The change is sent exactly as given: the repository adds no nulls for other
                  // fields, so a partial edit mentions just the keys it alters.
                  Json cambio {{"familia_avisada", true}};
                  return escritura(r.editarIncidencia(QStringLiteral("in-0003"), std::move(cambio)));
              },
              "PUT",
              "/incidencias/in-0003",
              {},
              Json {{"familia_avisada", true}}});
    c.append({"incidenciasAbiertas",
              [](const QuelvaraRepository &r) { return cuenta(r.incidenciasAbiertas()); },
              "GET",
              "/incidencias/abiertas",
              {},
              nulo,
              3});
    // Attached files and summary.
    c.append({"adjuntos",
              [](const QuelvaraRepository &r) { return cuenta(r.adjuntos(QStringLiteral("res-0001"))); },
              "GET",
              "/residentes/res-0001/adjuntos",
              {},
              nulo,
              2});
    c.append({"borrarAdjunto",
              [](const QuelvaraRepository &r) {
                  return escritura(r.borrarAdjunto(QStringLiteral("adj-0001")));
              },
              "DELETE",
              "/adjuntos/adj-0001",
              {},
              nulo});
    // A single object, counted as 1 whatever it holds.
    c.append({"resumen",
              [](const QuelvaraRepository &r) { return uno(r.resumen()); },
              "GET",
              "/resumen",
              {},
              nulo,
              1});
    return c;
}

// Key order aside.
nlohmann::json sinOrden(const Json &j)
{
    // Json keeps insertion order, while nlohmann::json sorts keys, so parsing the dump again puts
    // both sides in the same order. Arrays keep theirs, which is why the sorted times of a
    // prescription are still checked.
    return nlohmann::json::parse(j.dump());
}

} // namespace

class TestQuelvaraRepository : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each data row, so every row starts with a new
    // service and an empty request log. The checks for exactly one request rely on it.
    void init();
    void cleanup();

    void operaciones_data();
    void operaciones();
    void listas_data();
    void listas();
    void subeAdjuntos_data();
    void subeAdjuntos();
    void bajaAdjuntos();
    void identificadoresEnUnSegmento_data();
    void identificadoresEnUnSegmento();
    void fallosLleganAlLlamador();

private:
    // Declared before repo_, so that it is also destroyed after it if cleanup() did not run.
    std::unique_ptr<FakeService> service_;
    std::unique_ptr<QuelvaraRepository> repo_;
};

void TestQuelvaraRepository::init()
{
    service_ = std::make_unique<FakeService>();
    // Filled by loadRouteFiles when it fails and shown as the failure message. The routes are
    // taken from the source tree, so the test does not depend on its working directory.
    QString error;
    QVERIFY2(loadRouteFiles(*service_, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"),
                            &error),
             qPrintable(error));
    // The base address stops at /gestion/api; the repository adds /quelvara by itself, as the
    // paths checked in operaciones show.
    auto api = std::make_shared<ApiClient>(service_->url(QStringLiteral("/gestion/api")));
    api->setToken(QStringLiteral("demo-token-quelvara"));
    repo_ = std::make_unique<QuelvaraRepository>(api);
}

void TestQuelvaraRepository::cleanup()
{
    // Reverse of init(): the repository and its client go before the service they talk to.
    repo_.reset();
    service_.reset();
}

void TestQuelvaraRepository::operaciones_data()
{
    // Rows carry a position in casos() and not the case itself. operaciones builds the list again
    // and picks the same element.
    QTest::addColumn<int>("indice");
    const QList<Caso> todos = casos();
    for (int i = 0; i < todos.size(); ++i)
        QTest::newRow(todos[i].nombre) << i;
}

void TestQuelvaraRepository::operaciones()
{
    QFETCH(int, indice);
    // The case is copied because casos() returns a temporary; a reference to its element would
    // dangle after this line.
    const Caso caso = casos().at(indice);

    // If the operation throws, none of the checks below run, so a failure to read a reply shows up
    // here and not as a wrong count.
    const int leidos = testkit::run(caso.llamar(*repo_));
    QCOMPARE(leidos, caso.elementos);

    // Exactly one request per operation: neither a retry nor an extra read after a write is
    // allowed.
    QCOMPARE(service_->requests().size(), 1);
    const FakeRequest r = service_->lastRequest();
    QCOMPARE(r.method, caso.metodo);
    QCOMPARE(QString::fromUtf8(r.path), QStringLiteral("/gestion/api/quelvara") + caso.ruta);
    // Decoded before comparing, so the table can hold plain text such as " Los " without its
    // escaped form.
    QCOMPARE(r.query().queryItems(QUrl::FullyDecoded), caso.query);
    // No body means zero bytes. A body with the JSON text null would fail here, and its contents
    // would be shown.
    if (caso.cuerpo.is_null()) {
        QVERIFY2(r.body.isEmpty(), r.body.constData());
    } else {
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        // Comparing dumps as strings gives a readable difference on failure, and also tells
        // integers from decimals.
        QCOMPARE(QString::fromStdString(sinOrden(r.json()).dump()),
                 QString::fromStdString(sinOrden(caso.cuerpo).dump()));
    }
}

// A list comes only as the "data" array of an object.
void TestQuelvaraRepository::listas_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<int>("elementos"); // -1: a FormatError
    QTest::newRow("data vacío") << QByteArray(R"({"data": []})") << 0;
    QTest::newRow("data con un elemento")
            << QByteArray(R"({"data": [{"codigo": "F03", "descripcion": "Demencia"}]})") << 1;
    // An otherwise valid element outside "data" is refused, so the failure is due to the envelope
    // and not to the entry.
    QTest::newRow("lista suelta") << QByteArray(R"([{"codigo": "F03", "descripcion": "Demencia"}])") << -1;
    QTest::newRow("sin data") << QByteArray(R"({"items": []})") << -1;
    QTest::newRow("data no es lista") << QByteArray(R"({"data": {}})") << -1;
    // One bad element refuses the whole reply; it is not skipped to return the rest.
    QTest::newRow("elemento no es objeto") << QByteArray(R"({"data": ["F03"]})") << -1;
}

void TestQuelvaraRepository::listas()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(int, elementos);
    // Takes the place of the demo route that init() loaded for this path, so that the row's own
    // bytes are what is read.
    service_->on("GET", QStringLiteral("/gestion/api/quelvara/cie10"))
            .respondBytes(200, respuesta, "application/json");
    // A negative count marks a reply that must be refused; the rest must give exactly that many
    // entries.
    if (elementos < 0) {
        QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(repo_->cie10(QStringLiteral("F"))));
    } else {
        QCOMPARE(testkit::run(repo_->cie10(QStringLiteral("F"))).size(), elementos);
    }
}

void TestQuelvaraRepository::subeAdjuntos_data()
{
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("descripcion"); // "-": none
    QTest::addColumn<QString>("incidencia"); // "-": none
    // Names of the form parts in the order they are sent, the file last.
    QTest::addColumn<QStringList>("partes");
    QTest::newRow("pdf con descripción") << "Laboratorio.pdf"
                                         << "application/pdf"
                                         << "Análisis"
                                         << "-" << QStringList {"descripcion", "archivo"};
    // The type comes from the file name's extension regardless of case: "talon.JPG" is sent as
    // image/jpeg.
    QTest::newRow("foto de una incidencia")
            << "talon.JPG"
            << "image/jpeg"
            << "Incidencia: Caída"
            << "in-0003" << QStringList {"descripcion", "incidencia_id", "archivo"};
    // An empty description is not the same input as "-", but has the same effect: no description
    // part is sent.
    QTest::newRow("descripción vacía") << "receta.png"
                                       << "image/png"
                                       << ""
                                       << "-" << QStringList {"archivo"};
    // An extension with no known type, or no extension as in the next row, falls back to the
    // generic binary type.
    QTest::newRow("extensión desconocida") << "datos.qzx"
                                           << "application/octet-stream"
                                           << "-"
                                           << "-" << QStringList {"archivo"};
    QTest::newRow("sin extensión") << "LEEME"
                                   << "application/octet-stream"
                                   << "-"
                                   << "-" << QStringList {"archivo"};
}

void TestQuelvaraRepository::subeAdjuntos()
{
    QFETCH(QString, archivo);
    QFETCH(QString, tipo);
    QFETCH(QString, descripcion);
    QFETCH(QString, incidencia);
    QFETCH(QStringList, partes);
    // Turns the "-" of the table into none. An empty string stays a present value, which is what
    // the "descripción vacía" row needs.
    const auto opcional = [](const QString &s) {
        return s == QLatin1String("-") ? std::nullopt : std::optional(s);
    };
    // The length is explicit because the first byte is zero and would end a C string: 3 escaped
    // bytes plus the 10 of " contenido" make 13. The space also matters, since a "c" straight
    // after \xff would be read as another hexadecimal digit.
    const QByteArray bytes("\x00\x01\xff contenido", 13);

    testkit::run(repo_->subirAdjunto(QStringLiteral("res-0001"), bytes, opcional(descripcion), archivo,
                                     opcional(incidencia)));

    const FakeRequest r = service_->lastRequest();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QByteArray("/gestion/api/quelvara/residentes/res-0001/adjuntos"));
    QStringList nombres;
    for (const MultipartPart &p : r.multipart()) {
        nombres << QString::fromUtf8(p.name);
        if (p.name == "archivo") {
            QCOMPARE(p.fileName.value_or(QByteArray()), archivo.toUtf8());
            QCOMPARE(p.contentType, tipo.toUtf8());
            // Byte-for-byte equality proves that neither the zero nor the 0xff, which is not valid
            // UTF-8, was altered on the way.
            QCOMPARE(p.body, bytes);
        } else {
            // A file name would turn a plain field into a file, so text parts must come without
            // one.
            QVERIFY(!p.fileName);
            // Any part other than the description is held against the incident id; an unexpected
            // name would then be caught by the list comparison after the loop.
            QCOMPARE(p.text(), p.name == "descripcion" ? descripcion : incidencia);
        }
    }
    QCOMPARE(nombres, partes);
}

void TestQuelvaraRepository::bajaAdjuntos()
{
    const QByteArray pdf = testkit::run(repo_->bajarAdjunto(QStringLiteral("adj-0001")));
    // Only the signature is checked, so the demo document may change as long as it remains a PDF.
    QVERIFY(pdf.startsWith("%PDF"));
    QCOMPARE(service_->lastRequest().path, QByteArray("/gestion/api/quelvara/adjuntos/adj-0001"));

    // A reply without a body is zero bytes, not a failure.
    service_->on("GET", QStringLiteral("/gestion/api/quelvara/adjuntos/vacio"))
            .respond(FakeResponse::empty(200));
    QCOMPARE(testkit::run(repo_->bajarAdjunto(QStringLiteral("vacio"))), QByteArray());
}

void TestQuelvaraRepository::identificadoresEnUnSegmento_data()
{
    QTest::addColumn<int>("operacion");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("ruta");
    // Slash, question mark, equals and hash are all escaped, otherwise the id would add segments
    // or start a query or fragment. The dots may stay: with the slash as %2F, "../" is no longer a
    // step up in the path.
    QTest::newRow("barra y consulta en un residente")
            << 0 << "../a/b?c=1#d" << QByteArray("/gestion/api/quelvara/residentes/..%2Fa%2Fb%3Fc%3D1%23d");
    // A space is %20, not +, and ñ is escaped as its two UTF-8 bytes, C3 B1.
    QTest::newRow("espacio y eñe en un contacto")
            << 1 << "co 1ñ" << QByteArray("/gestion/api/quelvara/contactos/co%201%C3%B1");
    QTest::newRow("barra en la prescripción de una toma")
            << 2 << "pr/4" << QByteArray("/gestion/api/quelvara/prescripciones/pr%2F4/registrar");
}

void TestQuelvaraRepository::identificadoresEnUnSegmento()
{
    QFETCH(int, operacion);
    QFETCH(QString, id);
    QFETCH(QByteArray, ruta);
    // Accepts whatever arrives, since these ids exist in no demo route. The 204 has no body, which
    // is enough for the two writes but not for reading a resident.
    service_->when([](const FakeRequest &) { return true; }).respond(FakeResponse::empty(204));
    // Only FormatError is tolerated. A RequestError would still escape and fail the test, so the
    // request must really have been answered.
    try {
        if (operacion == 0)
            testkit::run(repo_->residente(id));
        else if (operacion == 1)
            testkit::run(repo_->borrarContacto(id));
        else
            testkit::run(repo_->registrarToma(toma(id), QStringLiteral("dada"), std::nullopt));
    } catch (const FormatError &) {
        // an empty reply is no resident; only the path matters here
    }
    // Compared in its escaped form; once decoded, an escaped slash could not be told from a real
    // separator.
    QCOMPARE(service_->lastRequest().path, ruta);
}

// Failures reach the caller as they are: a status outside 2xx is a RequestError with the reply.
void TestQuelvaraRepository::fallosLleganAlLlamador()
{
    // The exception is caught by hand and not with the macro, because its status has to be
    // inspected. QFAIL covers the case where nothing is thrown.
    try {
        testkit::run(repo_->residente(QStringLiteral("res-9999")));
        QFAIL("se esperaba un error");
    } catch (const RequestError &e) {
        // Checked before the status, which only means something when the service did answer.
        QVERIFY(e.hasReply());
        QCOMPARE(e.status(), 404);
    }
    QCOMPARE(service_->requests().size(), 1); // no retry
}

// Starts the test without a GUI application, so nothing here may depend on one. The moc output is
// included below because the Q_OBJECT class is declared in this .cpp.
QUELVARA_TEST_GUILESS_MAIN(TestQuelvaraRepository)
#include "tst_quelvara_repository.moc"
