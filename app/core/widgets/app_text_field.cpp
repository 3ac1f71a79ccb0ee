/*
 * Paints the box, the label and the error itself and lays a frameless QLineEdit over them for the
 * typing. The picture depends on the editor's text and focus, the error, the hover and the enabled
 * state; a change in these leads to a repaint, and paintEvent reads them afresh. The error also
 * sets the height, so heightForWidth and the painting wrap it through the same errorLinesFor. The
 * editor and the suffix sit in a holder widget that placeEditor positions on each resize.
 */
#include "core/widgets/app_text_field.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

// The box, with the floating label's half height above it.
constexpr int kTop = 9;
constexpr int kBoxHeight = 54;
constexpr int kPadding = 14;
constexpr int kRadius = 4;
constexpr int kLabelPixels = 15;
constexpr int kFloatingPixels = 12;
constexpr int kErrorPixels = 12;
constexpr int kErrorGap = 6;
// The error colour of dark forms.
constexpr QRgb kError = AppColors::errorOnDark;

QColor withAlpha(QRgb rgb, qreal alpha)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(alpha);
    return c;
}

} // namespace

AppTextField::AppTextField(const QString &label, Options options, QWidget *parent)
    : QWidget(parent), label_(label), options_(std::move(options)), edit_(new QLineEdit(this))
{
    // Makes Qt repaint the field when the pointer enters or leaves, which the underMouse() test in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Focus given to the field goes on to the editor, so the field has to learn of focus changes
    // through the event filter on edit_.
    setFocusProxy(edit_);

    edit_->setFrame(false);
    edit_->setAccessibleName(label_);
    edit_->setProperty("autofillHints", options_.autofillHints);
    // The editor draws no box of its own: white text, coral selection, "•" for hidden characters
    // (the theme's rules for an AppTextField's editor).
    QFont editorFont(AppTheme::fontFamily());
    // The same size as the resting label, so typed text takes its place at the same scale.
    editorFont.setPixelSize(kLabelPixels);
    edit_->setFont(editorFont);
    edit_->installEventFilter(this);
    edit_->setEchoMode(options_.obscure ? QLineEdit::Password : QLineEdit::Normal);
    updateInputHints();

    connect(edit_, &QLineEdit::textChanged, this, qOverload<>(&QWidget::update));
    connect(edit_, &QLineEdit::returnPressed, this, [this]() {
        // onSubmit comes first: when it is set, Siguiente does not move the focus by itself. Listo
        // without onSubmit does nothing.
        if (options_.onSubmit)
            options_.onSubmit();
        else if (options_.accion == AccionTeclado::Siguiente)
            focusNextChild();
    });

    row_ = new QHBoxLayout;
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(4);
    row_->addWidget(edit_, 1);
    if (options_.suffix) {
        options_.suffix->setParent(this);
        row_->addWidget(options_.suffix, 0, Qt::AlignVCenter);
    }
    // The row is placed by hand inside the painted box.
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("appTextFieldRow"));
    holder->setAttribute(Qt::WA_TranslucentBackground);
    // Makes the holder the parent of the editor and the suffix. placeEditor reaches the holder
    // through edit_->parentWidget(), so it must run after this; earlier, that parent is the field
    // itself.
    holder->setLayout(row_);
    placeEditor();
}

QString AppTextField::text() const
{
    return edit_->text();
}

void AppTextField::setText(const QString &text)
{
    edit_->setText(text);
}

bool AppTextField::isObscure() const
{
    return edit_->echoMode() == QLineEdit::Password;
}

void AppTextField::setObscure(bool obscure)
{
    // Stored before updateInputHints runs, because that reads options_ and not the echo mode.
    options_.obscure = obscure;
    edit_->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    updateInputHints();
}

// No predictive text or automatic capitals anywhere; an obscured field is also hidden and
// sensitive to input methods. (Smart dashes and quotes have no counterpart in desktop input.)
void AppTextField::updateInputHints()
{
    // The set is built from nothing on each call, so the hidden and sensitive hints go away when
    // an obscured field is revealed.
    Qt::InputMethodHints hints = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    if (options_.obscure)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData;
    switch (options_.teclado) {
    case Teclado::Email:
        hints |= Qt::ImhEmailCharactersOnly;
        break;
    case Teclado::Numero:
        hints |= Qt::ImhFormattedNumbersOnly;
        break;
    case Teclado::Telefono:
        hints |= Qt::ImhDialableCharactersOnly;
        break;
    case Teclado::Texto:
    case Teclado::Multilinea:
        break;
    }
    edit_->setInputMethodHints(hints);
}

void AppTextField::setErrorText(const std::optional<QString> &error)
{
    // An empty text becomes none, so error_ holds either a text to show or nothing, and paintEvent
    // need only test whether it is set.
    const std::optional<QString> next = error && !error->isEmpty() ? error : std::nullopt;
    if (next == error_)
        return;
    error_ = next;
    // The number of error lines changes the height, so the parent layout has to ask for it again.
    updateGeometry();
    update();
}

bool AppTextField::isLabelFloating() const
{
    return !edit_->text().isEmpty() || edit_->hasFocus();
}

QFont AppTextField::labelFont(bool floating) const
{
    QFont f(AppTheme::fontFamily());
    f.setPixelSize(floating ? kFloatingPixels : kLabelPixels);
    if (floating)
        f.setBold(true);
    return f;
}

QFont AppTextField::errorFont() const
{
    QFont f(AppTheme::fontFamily());
    f.setPixelSize(kErrorPixels);
    return f;
}

// Lays the error out at `width`, breaking at words and at the text's own line breaks, and keeps
// the first three lines.
QStringList AppTextField::errorLinesFor(int width) const
{
    QStringList out;
    if (!error_ || width <= 0)
        return out;
    const QFont font = errorFont();
    const QStringList paragraphs = error_->split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A line has no length until its width is set; textLength() and the start of the next
            // line both depend on this call.
            line.setLineWidth(width);
            out.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
            if (out.size() == kMaxErrorLines)
                break;
        }
        layout.endLayout();
        // The break above ends only one paragraph. This one makes the limit count across them: two
        // paragraphs of two lines each give two lines and then one.
        if (out.size() == kMaxErrorLines)
            break;
    }
    return out;
}

QStringList AppTextField::shownErrorLines() const
{
    return errorLinesFor(width() - 2 * kPadding);
}

int AppTextField::heightForWidth(int width) const
{
    // 9 + 54 = 63 without an error; two error lines add 6 and twice the line spacing. The text
    // width loses 14 on each side, as in shownErrorLines, so the room reserved fits the lines
    // painted.
    int h = kTop + kBoxHeight;
    const QStringList lines = errorLinesFor(width - 2 * kPadding);
    if (!lines.isEmpty())
        h += kErrorGap + int(lines.size()) * QFontMetrics(errorFont()).lineSpacing();
    return h;
}

QSize AppTextField::sizeHint() const
{
    return {280, heightForWidth(280)};
}

QSize AppTextField::minimumSizeHint() const
{
    return {120, kTop + kBoxHeight};
}

QRectF AppTextField::boxRect() const
{
    // Inset by half of the thickest pen, 1.5 / 2 = 0.75, so the focused outline is not cut at the
    // widget's edge.
    return QRectF(0.75, kTop + 0.75, width() - 1.5, kBoxHeight - 1.5);
}

void AppTextField::placeEditor()
{
    auto *holder = edit_->parentWidget();
    const int rowHeight = 30;
    // The row starts at 9 + 12 + 2 = 23, two px below the centred place. At width 280 it is 252
    // wide, or 260 with a suffix, which stands nearer the border. qMax prevents a negative width
    // in a very narrow field.
    holder->setGeometry(kPadding, kTop + (kBoxHeight - rowHeight) / 2 + 2,
                        qMax(0, width() - kPadding - (options_.suffix ? 6 : kPadding)), rowHeight);
}

void AppTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEditor();
}

bool AppTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void AppTextField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void AppTextField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const bool focused = edit_->hasFocus();
    const bool floating = isLabelFloating();
    const bool enabled = isEnabled();
    QColor border = withAlpha(AppColors::lavender, enabled ? 0.5 : 0.2);
    qreal borderWidth = 1.0;
    QColor labelColor = withAlpha(AppColors::lavender, enabled ? 1.0 : 0.38);
    // An error outranks focus, and focus outranks hover. Under an error, focus shows only in the
    // thicker line, and a disabled field keeps the full error colour.
    if (error_) {
        border = labelColor = QColor::fromRgba(kError);
    } else if (focused) {
        border = labelColor = QColor::fromRgba(AppColors::coral);
        borderWidth = 1.5;
    } else if (underMouse() && enabled) {
        border = withAlpha(AppColors::lavender, 0.8);
    }
    if (error_ && focused)
        borderWidth = 1.5;

    const QRectF box = boxRect();
    const QFont font = labelFont(floating);
    const QFontMetricsF fm(font);
    const qreal labelWidth = fm.horizontalAdvance(label_);

    // The outline, with a gap on the top border where the floating label sits.
    QPainterPath outline;
    outline.addRoundedRect(box, kRadius, kRadius);
    p.save();
    if (floating) {
        QPainterPath notch;
        // A label 50 px wide cuts out x 10 to 68 and y 0 to 12: enough for the top line at 9.75,
        // without touching the sides or the bottom.
        notch.addRect(QRectF(kPadding - 4, 0, labelWidth + 8, kTop + 3));
        QPainterPath all;
        all.addRect(rect());
        p.setClipPath(all.subtracted(notch));
    }
    p.setPen(QPen(border, borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    // The clip must be gone before the label is drawn, since the label sits in the area cut out.
    p.restore();

    p.setFont(font);
    p.setPen(labelColor);
    if (floating) {
        p.drawText(QRectF(kPadding, kTop - fm.height() / 2, labelWidth + 1, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, label_);
    } else {
        p.drawText(QRectF(kPadding, box.top(), box.width() - 2 * kPadding, box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, label_);
    }

    const QStringList lines = shownErrorLines();
    if (!lines.isEmpty()) {
        const QFont ef = errorFont();
        const QFontMetrics efm(ef);
        p.setFont(ef);
        p.setPen(QColor::fromRgba(kError));
        // The first line starts at 9 + 54 + 6 = 69, and each takes one line spacing, the same sum
        // as in heightForWidth.
        int y = kTop + kBoxHeight + kErrorGap;
        for (const QString &line : lines) {
            p.drawText(QRect(kPadding, y, width() - 2 * kPadding, efm.lineSpacing()),
                       Qt::AlignLeft | Qt::AlignVCenter, line);
            y += efm.lineSpacing();
        }
    }
}
