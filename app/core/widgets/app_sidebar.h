#pragma once
// The navigation sidebar of wide windows: "Inicio" and the sections the signed-in user may see.
// Choosing an entry replaces the current page (a new home for "Inicio"); the entry of the current
// page is highlighted and does nothing.

#include "core/app_sections.h"
#include "core/state/state.h"

#include <QAbstractButton>
#include <QColor>
#include <QStringList>

#include <optional>

class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

// One entry: an accent bar, the icon and the label; a soft purple ground when selected, which
// fades in and out over 200 ms.
class SidebarTile : public QAbstractButton
{
    Q_OBJECT
public:
    SidebarTile(const QString &icono, const QString &etiqueta, const QColor &acento, bool seleccionado,
                QWidget *parent = nullptr);

    bool seleccionado() const { return seleccionado_; }
    void setSeleccionado(bool seleccionado);
    // How far the selected ground is drawn, 0 to 1 (animated).
    qreal fondo() const { return fondo_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icono_;
    QColor acento_;
    bool seleccionado_;
    qreal fondo_;
    QVariantAnimation *animacion_;
};

class AppSidebar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAncho = 236;

    // `actual`: the section of the page that holds the sidebar; none for the home and for pages
    // that are not a section's own screen. The entries follow the signed-in user's access, as the
    // program gives it (seguirAcceso in core/navigation/paginas.h).
    explicit AppSidebar(std::optional<AppSection> actual, QWidget *parent = nullptr);

    std::optional<AppSection> actual() const { return actual_; }
    // A page opened from a section (a record, a form, the notices) highlights the section it came
    // from (none: the home); then every entry, the highlighted one too, goes back to its section.
    void heredar(std::optional<AppSection> seccion);
    bool heredada() const { return heredada_; }
    QList<SidebarTile *> tiles() const;
    // The tile with this label, or nullptr.
    SidebarTile *tile(const QString &etiqueta) const;
    // The highlighted tile, kept in view of the list.
    SidebarTile *seleccionado() const;
    QScrollArea *desplazable() const { return desplazable_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void construir(const std::optional<AccesoSecciones> &acceso);
    void abrir(QWidget *pagina);
    void tocar(std::optional<AppSection> seccion, const QString &screen);
    void mostrarSeleccionado();

    std::optional<AppSection> actual_;
    bool construido_ = false;
    bool heredada_ = false;
    QStringList entradas_; // the screens of the entries shown
    QVBoxLayout *lista_;
    QScrollArea *desplazable_ = nullptr;
    state::Watch sesion_;
};
