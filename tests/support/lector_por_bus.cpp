/*
 * Walks the accessibility tree over D-Bus from a thread of its own, round after round, until told
 * to stop. run() asks the session bus for the accessibility bus, connects to it and descends from
 * the registry through each application, one blocking call at a time. Atomics carry the stop flag
 * in and the counts out, and the destructor keeps serving events until the thread ends.
 */
#include "lector_por_bus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDeadlineTimer>

namespace {

// One object of the accessibility bus: the application that serves it and its path.
struct ReferenciaAtspi
{
    QString servicio;
    QDBusObjectPath ruta;
};

QDBusArgument &operator<<(QDBusArgument &arg, const ReferenciaAtspi &r)
{
    arg.beginStructure();
    arg << r.servicio << r.ruta;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, ReferenciaAtspi &r)
{
    arg.beginStructure();
    arg >> r.servicio >> r.ruta;
    arg.endStructure();
    return arg;
}

const QString kConexion = QStringLiteral("lectorPorBus");

QDBusMessage pedir(QDBusConnection &bus, const ReferenciaAtspi &r, const char *interfaz, const char *metodo,
                   const QVariantList &args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(r.servicio, r.ruta.path(), QLatin1String(interfaz),
                                                    QLatin1String(metodo));
    m.setArguments(args);
    // Blocks the reader's thread for at most 5000 ms; a time-out comes back as an error message,
    // which hijos() takes as no children.
    return bus.call(m, QDBus::Block, 5000);
}

QList<ReferenciaAtspi> hijos(QDBusConnection &bus, const ReferenciaAtspi &r)
{
    const QDBusMessage respuesta = pedir(bus, r, "org.a11y.atspi.Accessible", "GetChildren");
    if (respuesta.type() != QDBusMessage::ReplyMessage || respuesta.arguments().isEmpty())
        return {};
    return qdbus_cast<QList<ReferenciaAtspi>>(respuesta.arguments().first());
}

// Reads the node `r` and, under it, its children, until `parar`; counts each node in `nodos`.
void leerNodo(QDBusConnection &bus, const ReferenciaAtspi &r, int profundidad, const QAtomicInt &parar,
              QAtomicInt &nodos)
{
    // The stop flag is read once per node, so a node already begun still makes its 11 calls. The
    // depth limit ends the descent even if the tree loops back on itself.
    if (parar.loadRelaxed() || profundidad > 40 || r.ruta.path() == QLatin1String("/org/a11y/atspi/null"))
        return;
    nodos.fetchAndAddRelaxed(1);
    for (const char *propiedad : {"Name", "Description", "Parent", "ChildCount"})
        pedir(bus, r, "org.freedesktop.DBus.Properties", "Get",
              {QStringLiteral("org.a11y.atspi.Accessible"), QLatin1String(propiedad)});
    for (const char *metodo : {"GetRole", "GetState", "GetIndexInParent", "GetRelationSet", "GetInterfaces"})
        pedir(bus, r, "org.a11y.atspi.Accessible", metodo);
    // The argument must be quint32 to go out as D-Bus type "u"; a plain int would be sent as "i".
    pedir(bus, r, "org.a11y.atspi.Component", "GetExtents", {quint32(0)});
    for (const ReferenciaAtspi &hijo : hijos(bus, r))
        leerNodo(bus, hijo, profundidad + 1, parar, nodos);
}

} // namespace

testkit::LectorPorBus::~LectorPorBus()
{
    // A request under way is answered by this thread's bridge: answer it while the reader ends.
    parar_.storeRelaxed(1);
    // Waits in steps of 10 ms with events served in between; one unbounded wait() would leave a
    // pending call unanswered until its time-out.
    while (!wait(QDeadlineTimer(10)))
        QCoreApplication::processEvents();
}

void testkit::LectorPorBus::run()
{
    // Registration needs both stream operators, so operator<< has to exist although no call here
    // sends a ReferenciaAtspi.
    qDBusRegisterMetaType<ReferenciaAtspi>();
    qDBusRegisterMetaType<QList<ReferenciaAtspi>>();
    const QDBusMessage direccion = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (direccion.arguments().isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::connectToBus(direccion.arguments().first().toString(), kConexion);
    const ReferenciaAtspi registro {QStringLiteral("org.a11y.atspi.Registry"),
                                    QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    while (!parar_.loadRelaxed() && bus.isConnected()) {
        // The applications the registry knows: this process is the one there.
        for (const ReferenciaAtspi &app : hijos(bus, registro))
            leerNodo(bus, app, 0, parar_, nodos_);
        // A round cut short by the stop flag, or one that found no applications, counts too.
        vueltas_.fetchAndAddRelaxed(1);
    }
    QDBusConnection::disconnectFromBus(kConexion);
}
