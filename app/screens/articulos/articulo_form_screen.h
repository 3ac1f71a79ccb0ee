#pragma once
// Creating or editing one article: texts, prices, a promotion with its days, the stock threshold
// and, for a business that is a registered VAT payer, the VAT rate included in the price. A new
// article can be filled from its barcode: typed (Enter or the magnifier), or scanned with a paired
// phone. A code that belongs to another article of the business opens that article's form in place
// of this one; one that belongs to the article being edited keeps the form as it is.
//
// Amounts are read as every typed amount is (see importe.h); one that cannot be read is refused
// with how to write it under its field ("Escribí el importe así: 1.500,50"), a stock that cannot
// be read with "Cantidad no válida", and
// nothing is sent. A save that the service accepted closes the form, also when its reply cannot be
// read. A save that closes the form hands true to the page that opened it.

#include "core/errors.h"
#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "models/articulo_model.h"
#include "services/articulos_repository.h"

#include <QDate>
#include <QHash>

#include <optional>

class AccionGuardar;
class BotonIcono;
class CampoTexto;
class PrimaryButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class Spinner;

class ArticuloFormScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ArticuloFormScreen(std::optional<ArticuloModel> articulo, QWidget *parent = nullptr);
    ~ArticuloFormScreen() override;

    // The rates offered, in order.
    static const QList<double> &alicuotas();
    // "21 %", "10,5 %".
    static QString etiquetaAlicuota(double alicuota);

    bool esEdicion() const { return articulo_.has_value(); }
    const std::optional<ArticuloModel> &articulo() const { return articulo_; }

    // The body a save sends now, keys in the service's order; none when a check refused it (its
    // message is shown).
    std::optional<Json> cuerpoArticulo();
    // What a save sends, as typed; none when a check refused it (its message is shown).
    std::optional<DatosArticulo> datosArticulo();
    void guardar();
    QCoro::Task<> buscarPorCodigo(QString codigo);
    void escanearConCelular();
    void elegirFecha(bool desde);
    // The promotion's days as if picked (none clears one).
    void ponerDia(bool desde, std::optional<QDate> dia);
    void quitarFechas();
    // The first and last day the picker offers for a day: a year back to two years ahead, widened
    // to take in the day already set.
    static std::pair<QDate, QDate> rangoDelSelector(std::optional<QDate> dia, QDate hoy);

    CampoTexto *campo(const QString &clave) const { return campos_.value(clave); }
    QLineEdit *codigo() const;
    BotonIcono *botonEscanear() const { return escanear_; }
    BotonIcono *botonBuscar() const { return buscar_; }
    Spinner *buscando() const { return buscando_; }
    QPushButton *botonDesde() const { return desde_; }
    QPushButton *botonHasta() const { return hasta_; }
    QPushButton *botonQuitarFechas() const { return quitar_; }
    QComboBox *iva() const { return iva_; }
    QWidget *filaIva() const { return filaIva_; }
    PrimaryButton *boton() const { return boton_; }
    double alicuotaIva() const { return alicuotaIva_; }

private:
    void mostrarDias();
    void mostrarIva(bool visible);
    void ponerBuscando(int cambio);
    // Shows or clears the message under the field `clave`; gives whether it is set.
    bool marcar(const QString &clave, const std::optional<QString> &mensaje);

    std::optional<ArticuloModel> articulo_;
    std::optional<QDate> promocionDesde_;
    std::optional<QDate> promocionHasta_;
    double alicuotaIva_ = 21;
    int busquedas_ = 0;
    bool eligiendoFecha_ = false;

    QHash<QString, CampoTexto *> campos_;
    BotonIcono *escanear_;
    BotonIcono *buscar_;
    Spinner *buscando_;
    QPushButton *desde_;
    QPushButton *hasta_;
    QPushButton *quitar_;
    QComboBox *iva_;
    QWidget *filaIva_;
    PrimaryButton *boton_;
    AccionGuardar *guardar_;
    state::Watch arca_;
};
