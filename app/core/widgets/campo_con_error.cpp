/*
 * Puts a label, a framed line editor and a hidden error line in a column, and reads amounts from
 * the editor. The error label itself holds the error state: setError() writes it, error() reads it
 * back, and leerMonto() sets or clears it according to the typed text, which it leaves alone.
 */
#include "core/widgets/campo_con_error.h"

#include "core/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CampoConError::CampoConError(const QString &etiqueta, const QString &prefijo, QWidget *parent) : QWidget(parent)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(4);
    auto *titulo = new QLabel(etiqueta, this);
    titulo->setObjectName(QStringLiteral("campoEtiqueta"));
    columna->addWidget(titulo);

    auto *caja = new QFrame(this);
    caja->setObjectName(QStringLiteral("campoCaja"));
    AppTheme::darRol(caja, QStringLiteral("cajaCampo"));
    auto *fila = new QHBoxLayout(caja);
    fila->setContentsMargins(8, 2, 8, 2);
    fila->setSpacing(2);
    if (!prefijo.isEmpty()) {
        auto *p = new QLabel(prefijo, caja);
        p->setObjectName(QStringLiteral("campoPrefijo"));
        fila->addWidget(p);
    }
    editor_ = new QLineEdit(caja);
    editor_->setFrame(false);
    editor_->setAccessibleName(etiqueta);
    fila->addWidget(editor_, 1);
    // Ties the label to the editor, so that a mnemonic in the label moves the focus there.
    titulo->setBuddy(editor_);
    columna->addWidget(caja);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("campoError"));
    error_->setWordWrap(true);
    AppTheme::setRole(error_, TextRole::Error);
    error_->hide();
    columna->addWidget(error_);
}

QString CampoConError::text() const
{
    return editor_->text();
}

void CampoConError::setText(const QString &texto)
{
    editor_->setText(texto);
}

void CampoConError::setError(const std::optional<QString> &error)
{
    error_->setText(error.value_or(QString()));
    // An empty reason counts as none, so the line never takes up room without text.
    error_->setVisible(error.has_value() && !error->isEmpty());
    // A dialog grows to show the whole reason.
    if (auto *dialogo = qobject_cast<QDialog *>(window()); dialogo && dialogo->isVisible())
        dialogo->adjustSize();
}

std::optional<QString> CampoConError::error() const
{
    // isHidden() looks at the label's own state. isVisible() would be false while the window is
    // not yet shown and would lose an error set before that.
    if (error_->isHidden() || error_->text().isEmpty())
        return std::nullopt;
    return error_->text();
}

std::optional<qint64> CampoConError::leerMonto(bool cero, const QString &siNoAlcanza)
{
    const MontoTecleado monto = leerMontoTecleado(text());
    // Negatives and a refused zero share the caller's message and are tested before unreadable
    // text. With `cero` false a typed 0 is refused here; with `cero` true it passes and 0 is
    // returned.
    if (monto.falla == MontoTecleado::Falla::Negativo || (monto.centesimos && !cero && *monto.centesimos == 0)) {
        setError(siNoAlcanza);
        return std::nullopt;
    }
    // No amount and not negative: the text did not read, and the parser's own reason is shown.
    if (!monto.centesimos) {
        setError(monto.motivo());
        return std::nullopt;
    }
    setError(std::nullopt);
    return monto.centesimos;
}
