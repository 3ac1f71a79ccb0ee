#include "core/widgets/centered_column.h"

#include "core/theme/app_theme.h"
#include "core/widgets/seguir_contenido.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CenteredScrollColumn::CenteredScrollColumn(int maxWidth, QMargins margins, Vertical vertical, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("centeredPage"));
    page->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(margins);
    outer->setSpacing(0);

    auto *content = new QWidget;
    content->setMaximumWidth(maxWidth);
    content->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    // The column takes the width up to its maximum (its stretch outweighs the side spacers'); the
    // spacers share the rest. A box layout, unlike an aligned item, gives the wrapped labels the
    // height they need at that width.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(content, 1000);
    row->addStretch(1);

    if (vertical == Vertical::Center)
        outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    setWidget(page);
    page->setAutoFillBackground(false); // setWidget() turned it on
    seguirAltoDelContenido(this);
}

QLabel *textLabel(const QString &text, QRgb color, int pixelSize, int weight, Qt::Alignment align)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    QFont font(AppTheme::fontFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(QColor::fromRgba(color).name()));
    return label;
}
