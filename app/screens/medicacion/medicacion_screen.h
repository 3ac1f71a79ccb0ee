#pragma once
// The "Medicación" section, in two tabs:
//  - "Ronda del día" (Ronda): the doses of one day grouped by time, the day's figures and progress,
//    and per dose the actions that mark it given or not given (with a reason), or undo that;
//  - "Stock por terminarse" (StockBajo): the prescriptions about to run out, with "Reponer" and a
//    WhatsApp message to the family; its tab shows how many there are.
// The day of the round is diaMedicacionProvider: it outlives the screen. Only users with
// "ver_historia_clinica" see the round; the screen checks it itself, whoever opened it.
//
// The round is one list on the kit (ModeloLista + DelegadoTarjeta): each dose a card, each time of
// day a group heading over its first dose, "No se dio" / "Dada" (or "Deshacer") painted as the row's
// actions. A registration reads the day again; the list keeps the user's row and scroll across it.

#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/campo_dialog.h"
#include "core/widgets/modelo_lista.h"
#include "models/quelvara_model.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class Flujo;
class VistaAsincrona;
class VistaLista;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

// "¿Por qué no se dio?": the reason, trimmed; empty when "Registrar" was pressed on a blank field,
// none when cancelled or dismissed.
class MotivoDialog : public CampoDialog
{
    Q_OBJECT
public:
    explicit MotivoDialog(QWidget *parent = nullptr);
    QPushButton *registrar() const { return accion(); }
    static QCoro::Task<std::optional<QString>> pedir(QWidget *parent);
};

class MedicacionScreen : public AppScaffold
{
    Q_OBJECT
    // The screen's own pieces are private; its test program reaches them.
    friend class TestOperaciones;

    // One dose as its row shows it: the dose, the heading of the time group it opens (empty when it
    // opens none) with that group's count, and whether a registration of it is under way.
    struct FilaToma
    {
        TomaModel toma;
        QString grupo;
        QString cuentaGrupo;
        bool ocupada = false;

        bool operator==(const FilaToma &) const = default;
    };

    // The round of the shown day.
    class Ronda : public QWidget
    {
    public:
        static constexpr int kAnchoEnLinea = 560; // narrower, a row's actions go under its texts

        struct Grupo
        {
            QString horario;
            QList<TomaModel> tomas;
            // "3 de 5": the doses registered of all of the group's.
            QString cuenta() const;
        };
        // One group per "horario", in the order each first occurs; doses in list order.
        static QList<Grupo> agrupar(const QList<TomaModel> &tomas);
        // The rows of the list: the groups one after the other, each one's first dose with the heading.
        static QList<FilaToma> filas(const QList<TomaModel> &tomas, const QSet<QString> &ocupadas);
        // (given + omitted) / total; 0 when the total is 0.
        static double progreso(const MedicacionDiaModel &dia);
        // "Hoy, 05/03/2025" for today, else "04/03/2025".
        static QString textoDia(QDate dia, QDate hoy);
        // What a dose's row shows: "Ana Paz  ·  Hab 1 · A", "Enalapril — 10 mg (oral)", the
        // indications, the state and stock warning as chips, the state's icon and the actions.
        static DatosTarjeta tarjeta(const FilaToma &fila);
        // The same dose across reads of one day.
        static QString clave(const TomaModel &toma);

        explicit Ronda(QWidget *parent = nullptr);
        ~Ronda() override;

        QProgressBar *barra() const { return barra_; }
        QPushButton *botonDia() const { return cabecera_->botonTitulo(); }
        CabeceraPeriodo *cabecera() const { return cabecera_; }
        VistaAsincrona *vista() const { return vista_; }
        VistaLista *lista() const { return lista_; }
        ModeloLista<FilaToma> *modelo() const { return modelo_; }
        // Opens the date picker (2024-01-01 to today + 7).
        void elegirDia();
        QCoro::Task<> refrescar();
        // Registers the dose of row `fila` in `estado` ("dada", "omitida", "pendiente"); for
        // "omitida" asks the reason first. Nothing while that dose is busy.
        void registrar(int fila, const QString &estado);

    private:
        void dibujar(const MedicacionDiaModel &dia);
        // The rows of the shown day, keeping the current row (or its neighbour when it went) and
        // the scroll.
        void mostrarFilas(bool mantenerLugar);
        void setOcupada(const QString &clave, bool ocupada);

        CabeceraPeriodo *cabecera_;
        VistaAsincrona *vista_;
        QWidget *figuras_;
        Flujo *cifras_;
        QProgressBar *barra_;
        ModeloLista<FilaToma> *modelo_;
        VistaLista *lista_;
        MedicacionDiaModel dia_;
        QSet<QString> ocupadas_;
    };

    // The prescriptions about to run out, one row each.
    class StockBajo : public QWidget
    {
    public:
        // "Quedan 6 unidades · 2 tomas por día".
        static QString subtitulo(const StockBajoModel &s);
        // The family's WhatsApp text.
        static QString mensajeFamilia(const StockBajoModel &s);
        // The click-to-chat address with the text; none without a family phone.
        static std::optional<QString> direccionFamilia(const StockBajoModel &s);
        // A prescription's row: the days left on a red badge, "Reponer" as its action and, with a
        // family phone, the WhatsApp message before it.
        static DatosTarjeta tarjeta(const StockBajoModel &s);

        explicit StockBajo(QWidget *parent = nullptr);
        ~StockBajo() override;

        void reponer(const StockBajoModel &s);
        QCoro::Task<> refrescar();

        VistaAsincrona *vista() const { return vista_; }
        VistaLista *lista() const { return lista_; }
        ModeloLista<StockBajoModel> *modelo() const { return modelo_; }

    private:
        QLabel *intro_;
        ModeloLista<StockBajoModel> *modelo_;
        VistaLista *lista_;
        VistaAsincrona *vista_;
    };

public:
    explicit MedicacionScreen(QWidget *parent = nullptr);
    ~MedicacionScreen() override;

    QTabWidget *pestanas() const { return tabs_; }
    Ronda *ronda() const { return ronda_; }
    StockBajo *stockBajo() const { return stock_; }
    // The number on the low-stock tab; 0 when none shows.
    int insignia() const { return insignia_; }

private:
    void mostrarInsignia(int n);

    QTabWidget *tabs_ = nullptr;
    Ronda *ronda_ = nullptr;
    StockBajo *stock_ = nullptr;
    int insignia_ = 0;
    state::Watch stockWatch_;
};
