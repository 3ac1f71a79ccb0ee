#pragma once
// The "Menús" section: the dishes of one week for each meal and one diet at a time, with the diets
// the residents follow. Everybody moves between weeks, switches the diet and prints the week's menu;
// users who may edit (administrators or "modificar_clientes") write or delete a dish by clicking its
// cell, add another diet and copy the previous week into the shown one.
//
// The shown week is semanaMenusProvider (kept for the whole run); the chosen diet lives with the
// screen and starts as "General". Above 900 wide the week is a table, otherwise one card per day.

#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "models/personal_model.h"
#include "core/widgets/campo_dialog.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class AccionGuardar;
class CabeceraPeriodo;
class CampoTexto;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class QWidget;
class VistaAsincrona;

// The dish editor of one cell. Gives the text to save (empty deletes the dish), or none when
// cancelled or dismissed.
class PlatoDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    PlatoDialog(const QString &titulo, const QString &dieta, const std::optional<QString> &actual,
                QWidget *parent = nullptr);

    CampoTexto *campo() const { return campo_; }
    QPushButton *borrar() const { return borrar_; }
    std::optional<QString> resultado() const { return resultado_; }

    static QCoro::Task<std::optional<QString>> pedir(QWidget *parent, QString titulo, QString dieta,
                                                     std::optional<QString> actual);

private:
    CampoTexto *campo_;
    QPushButton *borrar_ = nullptr;
    std::optional<QString> resultado_;
};

// "Nueva dieta": the name of another diet, trimmed; none when cancelled or blank.
class DietaDialog : public CampoDialog
{
    Q_OBJECT
public:
    explicit DietaDialog(QWidget *parent = nullptr);
    static QCoro::Task<std::optional<QString>> pedir(QWidget *parent);
};

class MenusScreen : public AppScaffold
{
    Q_OBJECT
public:
    static constexpr int kAnchoTabla = 900;

    // "General", then the diets in use, then the diets of the week's dishes, each name once.
    static QStringList dietasMostradas(const QList<DietaModel> &dietas, const QList<MenuModel> &menus);
    // The seven days from the Monday, by calendar days.
    static QList<QDate> dias(QDate lunes);
    // The first dish of the day, meal and diet; none when the cell is empty.
    static std::optional<QString> plato(const QList<MenuModel> &menus, QDate dia, const QString &comida,
                                        const QString &dieta);
    // "Almuerzo del lunes 3/6".
    static QString tituloPlato(QDate dia, const QString &comida);

    explicit MenusScreen(QWidget *parent = nullptr);
    ~MenusScreen() override;

    QString dieta() const { return dieta_; }
    void elegirDieta(const QString &dieta);
    // Whether the grid shows the table (else the day cards).
    bool enTabla() const { return tabla_; }
    VistaAsincrona *vista() const { return vista_; }
    CabeceraPeriodo *semana() const { return semana_; }

    void editar(QDate dia, const QString &comida, std::optional<QString> actual);
    void imprimir(QDate lunes, QList<MenuModel> menus);
    void copiarSemana();
    void otraDieta();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool editable() const;
    void dibujar();
    void dibujarDietas();
    void dibujarControles();
    void dibujarChips();
    void dibujarGrilla();
    QWidget *celda(QDate dia, const QString &comida, bool edita);
    // The week's dishes while they are on screen; none while another week is read or failed.
    std::optional<QList<MenuModel>> menusMostrados() const;

    QString dieta_ = QStringLiteral("General");
    QDate lunes_; // the week of the drawn dishes
    std::optional<QList<MenuModel>> menus_;
    QList<DietaModel> dietas_;
    bool tabla_ = true;

    QWidget *pagina_;
    QVBoxLayout *dietasCaja_;
    CabeceraPeriodo *semana_;
    QPushButton *copiar_ = nullptr;
    QPushButton *imprimir_ = nullptr;
    AccionGuardar *guardarPlato_;
    AccionGuardar *copia_;
    QWidget *chips_;
    QVBoxLayout *grilla_;
    VistaAsincrona *vista_;
    state::Watch dietasWatch_;
    state::Watch usuario_;
};
