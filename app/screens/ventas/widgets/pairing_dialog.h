#pragma once
// Pairs a phone as the point of sale's barcode scanner: each code it sends is looked up and, when it
// is one of the business's own articles, added to the cart. One line per code tops the scan log.
//
// The lookup and the cart come in as a seam; by default they are the article repository's barcode
// lookup and the cart's addition (buscarEnCatalogo).

#include "screens/app/qr_emparejamiento_dialog.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>

class QListWidget;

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

    PairingDialog(Buscar buscar, state::Container &container, QWidget *parent = nullptr);
    // Looks codes up in the business's catalogue and adds its own articles to the cart.
    explicit PairingDialog(state::Container &container, QWidget *parent = nullptr);

    // The barcode lookup of the article repository: an article of the business's own is one unit
    // more in the cart; a general catalogue's suggestion or an unknown code is none.
    static Buscar buscarEnCatalogo(state::Container &container);

    // Shows the dialog window-modal over `parent`'s window until it closes.
    static QCoro::Task<> abrir(QWidget *parent, Buscar buscar, state::Container *container = nullptr);
    static QCoro::Task<> abrir(QWidget *parent, state::Container *container = nullptr);

    // The scan log, newest first.
    QStringList escaneos() const { return escaneos_; }

protected:
    void codigoEscaneado(const QString &codigo) override;
    void agregarDebajo(QVBoxLayout *layout) override;
    void limpiar() override { escaneos_.clear(); }

private:
    void _onCodigoEscaneado(const QString &codigo);
    void anotar(const QString &linea);

    Buscar buscar_;
    QStringList escaneos_;
};
