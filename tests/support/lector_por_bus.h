#pragma once
// A screen reader inside the test's own process: on a thread of its own it walks this application's
// accessible tree over the accessibility bus (AT-SPI) again and again, asking of each node what a
// reader asks (its name, description, parent, children, role, state, place in its parent, relations,
// interfaces and extents). The application's bridge answers each request on the window's thread
// while the test goes on there, as a reader's requests come: at any turn of the event loop, also
// while a page is being built, changed or taken away.
//
// It needs the accessibility bus (tests/support/con_accesibilidad.sh); without one it reads
// nothing. Destroying it stops it once the request under way has been answered.
//
//     testkit::LectorPorBus lector;
//     lector.start();
//     ... // the test drives the pages
//     const int antes = lector.vueltas();
//     QVERIFY(testkit::waitUntil([&]() { return lector.vueltas() > antes; })); // it went round

#include <QAtomicInt>
#include <QThread>

namespace testkit {

class LectorPorBus : public QThread
{
public:
    ~LectorPorBus() override;

    // The rounds of the whole tree finished, and the nodes read in all.
    int vueltas() const { return vueltas_.loadRelaxed(); }
    int nodos() const { return nodos_.loadRelaxed(); }

protected:
    void run() override;

private:
    QAtomicInt parar_ {0};
    QAtomicInt vueltas_ {0};
    QAtomicInt nodos_ {0};
};

} // namespace testkit
