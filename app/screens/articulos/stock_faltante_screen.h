#pragma once
// The missing-stock report: the articles at or under their minimum, with how many units to restock,
// a summary of how many have none left, and the report saved as a semicolon-separated sheet. The
// report is read again on every visit and on every refresh; a row opens the article's detail.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/faltante_model.h"

#include <optional>

class BotonIcono;
class QLabel;
class VistaAsincrona;
class VistaLista;

class StockFaltanteScreen : public AppScaffold
{
    Q_OBJECT
public:
    static constexpr int kAnchoMaximo = 820;

    explicit StockFaltanteScreen(QWidget *parent = nullptr);
    ~StockFaltanteScreen() override;

    // One article of the report: its stock in a badge of the row's tone (amber while some is left,
    // red without), the brand, the minimum and what is left, and what to restock.
    static DatosTarjeta tarjetaDe(const FaltanteModel &faltante);

    void exportar();

    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }
    const ModeloLista<FaltanteModel> *faltantes() const { return faltantes_; }
    BotonIcono *botonGuardar() const { return guardar_; }
    QLabel *sinStock() const { return sinStock_; }
    QLabel *enMinimo() const { return enMinimo_; }

private:
    void dibujar(const FaltantesModel &informe);

    std::optional<FaltantesModel> informe_;
    ModeloLista<FaltanteModel> *faltantes_;
    VistaAsincrona *vista_;
    VistaLista *lista_;
    QWidget *resumen_;
    QLabel *sinStock_;
    QLabel *enMinimo_;
    BotonIcono *guardar_;
    bool guardando_ = false;
};
