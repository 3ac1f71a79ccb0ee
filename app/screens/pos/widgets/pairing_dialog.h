#pragma once
// Pairs a phone as the point of sale's barcode scanner: each code it sends is looked up and, when it
// is one of the business's own articles, added to the cart. One line per code tops the scan log.
//
// However fast codes come, the work stays bounded: a code is looked up once while its lookup is
// under way (a repeat counts one more unit when it ends), at most kBusquedasALaVez lookups run at
// once and at most kMaxEnEspera codes wait their turn (a code beyond that is refused with a line);
// the log keeps its last kMaxLineas lines and each new line goes in alone, without redrawing it.
//
// The lookup and the cart come in as a seam; by default they are the article repository's barcode
// lookup and the cart's addition (buscarEnCatalogo).

#include "screens/comun/qr_emparejamiento_dialog.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

template<typename T>
class ModeloLista;

class PairingDialog : public QrEmparejamientoDialog
{
    Q_OBJECT
public:
    // An article of the business found by its code, and how to put one unit of it in the cart.
    struct ArticuloEscaneado
    {
        QString descripcion;
        std::function<void()> agregarAlCarrito;
    };
    // Looks a code up: the business's own article, none (not found, or not the business's own), or
    // a thrown failure.
    using Buscar = std::function<QCoro::Task<std::optional<ArticuloEscaneado>>(QString codigo)>;

    static constexpr int kBusquedasALaVez = 4;
    static constexpr int kMaxEnEspera = 64;
    static constexpr int kMaxLineas = 50;

    PairingDialog(Buscar buscar, state::Container &container, QWidget *parent = nullptr);
    ~PairingDialog() override;
    // Looks codes up in the business's catalogue and adds its own articles to the cart.
    explicit PairingDialog(state::Container &container, QWidget *parent = nullptr);

    // The barcode lookup of the article repository: an article of the business's own is one unit
    // more in the cart; a general catalogue's suggestion or an unknown code is none.
    static Buscar buscarEnCatalogo(state::Container &container);

    // Shows the dialog window-modal over `parent`'s window until it closes.
    static QCoro::Task<> abrir(QWidget *parent, Buscar buscar, state::Container *container = nullptr);
    static QCoro::Task<> abrir(QWidget *parent, state::Container *container = nullptr);

    // The scan log, newest first.
    QStringList escaneos() const;
    // Lookups under way, and codes waiting for one.
    int busquedasEnCurso() const { return enCurso_; }
    int codigosEnEspera() const { return int(enEspera_.size()); }

    struct Linea
    {
        int numero; // tells apart lines of the same text
        QString texto;
    };

protected:
    void codigoEscaneado(const QString &codigo) override;
    void codigoRechazado(const QString &codigo) override;
    void agregarDebajo(QVBoxLayout *layout) override;
    void limpiar() override;

private:
    void onCodigoEscaneado(const QString &codigo);
    void buscar(const QString &codigo);
    void siguiente();
    void anotar(const QString &linea);

    Buscar buscar_;
    ModeloLista<Linea> *lineas_;
    int numeroDeLinea_ = 0;
    QHash<QString, int> veces_; // scans of each code looked up or waiting, not yet answered
    QStringList enEspera_; // codes waiting for a lookup, in order
    int enCurso_ = 0;
};
