/*
 * Builds both arrangements of the sign-in frame once, in the constructor, and afterwards only
 * shows or hides their pieces. The content widget sits in a single scrolled column in either case;
 * the brand panel stands beside it on wide windows, while the narrow brand and company pieces
 * surround it on the others. updateArrangement makes that choice and runs at construction, on
 * resize and on show. Leaving goes through one path: the back button pops the navigator and then
 * emits wentBack, and Esc clicks that same button.
 */
#include "screens/auth/widgets/auth_layout.h"

#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/company_title.h"
#include "core/widgets/etiqueta_ajustada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/negocio_brand.h"
#include "core/widgets/responsive.h"
#include "core/widgets/seguir_contenido.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPaneMargin = 24;
constexpr int kPanelMargin = 48;
constexpr int kGap = 32;

// The brand panel: a diagonal gradient from dark purple (top left) to the deep background. The
// gradient covers the panel with opaque colours: the layout's own background is not filled under it
// first, so that each pixel of the sign-in's first frame is filled once.
class BrandPanel : public QWidget
{
public:
    // The attribute is a promise that paintEvent covers the whole rectangle with opaque colours. A
    // translucent gradient stop or a partial fill would leave old pixels showing.
    explicit BrandPanel(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor::fromRgba(AppColors::darkPurple));
        g.setColorAt(1, QColor::fromRgba(AppColors::deep));
        p.fillRect(rect(), g);
    }
};

// A spacer made as a widget, because it has to disappear together with the piece it separates;
// spacing added to a layout cannot be hidden.
QWidget *gap(int height, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setFixedHeight(height);
    return w;
}

QPixmap backArrow(const QColor &color, qreal scale)
{
    const QImage forward = iconoPixmap(QStringLiteral("arrow_forward"), color, 24, scale).toImage();
    QPixmap back = QPixmap::fromImage(forward.mirrored(true, false));
    // The ratio is set on the final pixmap so that its size is read in logical pixels: at scale 2,
    // an image 48 pixels wide counts as 24.
    back.setDevicePixelRatio(scale);
    return back;
}

} // namespace

// The content must not be null: it is used here without a check, and it becomes a child of the
// column, which then owns it.
AuthLayout::AuthLayout(QWidget *content, bool backBar, bool brand, QWidget *parent)
    : QWidget(parent), content_(content), brand_(brand)
{
    setObjectName(QStringLiteral("authLayout"));
    AppTheme::dark().applyTo(this);

    brandPanel_ = makeBrandPanel();

    // The form pane: a vertical scroll area whose column is centred and at most 400 wide.
    formPane_ = new QScrollArea(this);
    formPane_->setObjectName(QStringLiteral("authFormPane"));
    formPane_->setFrameShape(QFrame::NoFrame);
    // The scrolled widget follows the viewport's size, which gives the column its width and the
    // stretches above and below the content their height.
    formPane_->setWidgetResizable(true);
    formPane_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    formPane_->viewport()->setAutoFillBackground(false);

    auto *scrolled = new QWidget;
    auto *centring = new QHBoxLayout(scrolled);
    centring->setContentsMargins(kPaneMargin, kPaneMargin, kPaneMargin, kPaneMargin);
    auto *column = new QWidget(scrolled);
    column->setObjectName(QStringLiteral("authColumn"));
    // In a pane 600 wide the margins leave 552; the column stops at 400, and the remaining 152 is
    // split into 76 on each side.
    column->setMaximumWidth(kContentMaxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centring->addWidget(column);

    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // This stretch and its twin at the end centre the pieces vertically while there is room to
    // spare. When there is none, both shrink to nothing and the pane scrolls.
    col->addStretch(1);
    if (brand_) {
        narrowBrand_ = new NegocioBrand(64, column);
        narrowBrand_->setObjectName(QStringLiteral("authNarrowBrand"));
        col->addWidget(narrowBrand_);
        narrowBrandGap_ = gap(kGap, column);
        col->addWidget(narrowBrandGap_);
    }
    content_->setParent(column);
    col->addWidget(content_);
    narrowCompanyGap_ = gap(kGap, column);
    col->addWidget(narrowCompanyGap_);
    narrowCompany_ = new CompanyTitle(18, 10, true, column);
    narrowCompany_->setObjectName(QStringLiteral("authNarrowCompany"));
    col->addWidget(narrowCompany_);
    col->addStretch(1);
    // The pieces of the other arrangement are hidden before the pane first measures its column:
    // their fonts and pictures are then loaded only if that arrangement is ever shown.
    updateArrangement();
    formPane_->setWidget(scrolled);
    seguirAltoDelContenido(formPane_);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Stretch factors share the width among visible widgets only: 1080 gives 600 to the panel and
    // 480 to the form, and with the panel hidden the form takes it all.
    row->addWidget(brandPanel_, 5);
    row->addWidget(formPane_, 4);

    if (backBar) {
        back_ = new QToolButton(this);
        back_->setObjectName(QStringLiteral("authBack"));
        back_->setToolTip(QStringLiteral("Volver"));
        back_->setAccessibleName(QStringLiteral("Volver"));
        back_->setAutoRaise(true);
        back_->setIconSize(QSize(24, 24));
        back_->setIcon(backArrow(QColor::fromRgba(AppColors::white), devicePixelRatioF()));
        back_->setCursor(Qt::PointingHandCursor);
        back_->setProperty("class", QStringLiteral("icon"));
        // The button belongs to no layout. Its fixed place, from 8 to 48 on both axes, overlaps
        // the panes, so it has to be kept above them.
        back_->setGeometry(8, 8, 40, 40);
        connect(back_, &QToolButton::clicked, this, [this]() {
            AppNavigator *nav = AppNavigator::of(this);
            // The signal is sent only after a pop that succeeded, so a listener may drop the
            // page's state without checking whether the page really closed.
            if (nav && nav->pop())
                Q_EMIT wentBack();
        });
    }
    updateArrangement();
}

// The widgets made here are not kept in fields: they are children of the panel and show or hide
// with it. The two stretches centre the brand and the tagline, and push the company title to the
// bottom.
QWidget *AuthLayout::makeBrandPanel()
{
    auto *panel = new BrandPanel(this);
    panel->setObjectName(QStringLiteral("authBrandPanel"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
    layout->setSpacing(0);
    layout->addStretch(1);
    auto *brand = new NegocioBrand(112, panel);
    brand->setObjectName(QStringLiteral("authPanelBrand"));
    layout->addWidget(brand);
    layout->addSpacing(28);
    auto *tagline = new EtiquetaAjustada(
            QStringLiteral("Residentes, medicación y cuotas de tu residencia, en un solo lugar."), panel);
    tagline->setObjectName(QStringLiteral("authTagline"));
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setWordWrap(true);
    layout->addWidget(tagline);
    layout->addStretch(1);
    layout->addWidget(new CompanyTitle(22, 12, true, panel));
    return panel;
}

QLabel *AuthLayout::title(const QString &text, QWidget *parent)
{
    return AppTheme::label(text, TextRole::Title, Qt::AlignLeft, parent);
}

QLabel *AuthLayout::secondaryText(const QString &text, QWidget *parent)
{
    return AppTheme::label(text, TextRole::Caption, Qt::AlignLeft, parent);
}

void AuthLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateArrangement();
}

void AuthLayout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The constructor may have asked before this widget had its place in a window, so the question
    // is put again when it is shown.
    updateArrangement();
}

void AuthLayout::keyPressEvent(QKeyEvent *event)
{
    // Esc leaves the page, as the back control does (and as Esc does on the application's pages).
    if (back_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        back_->click();
        return;
    }
    // Other keys go on to the base class, as does Esc when it comes with a modifier or when there
    // is no back button.
    QWidget::keyPressEvent(event);
}

// Needs the panel and the narrow company pieces to exist already, so the constructor calls it only
// after making them. The narrow brand and the back button may be null: the first is optional, and
// the second is not yet made at the first call, which is why a second one follows.
void AuthLayout::updateArrangement()
{
    wide_ = esEscritorio(this);
    brandPanel_->setVisible(wide_);
    if (narrowBrand_) {
        narrowBrand_->setVisible(!wide_);
        narrowBrandGap_->setVisible(!wide_);
    }
    narrowCompanyGap_->setVisible(!wide_);
    narrowCompany_->setVisible(!wide_);
    if (back_)
        back_->raise();
}
