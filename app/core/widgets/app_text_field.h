#pragma once
// The labelled single-line text field of the dark sign-in, registration and profile screens: an
// outlined box (corner radius 4) whose label rests inside while the field is empty and unfocused and
// floats onto the top border otherwise; white text; the error text under the box, wrapped to at most
// three lines. An obscured field shows "•" for each character.

#include "core/widgets/campos.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QHBoxLayout;

// What Enter does in a field: nothing more than the submit action, move on to the next field, or
// finish the form.
enum class AccionTeclado { Ninguna, Siguiente, Listo };

struct AppTextFieldOptions
{
    bool obscure = false;
    Teclado teclado = Teclado::Texto;
    AccionTeclado accion = AccionTeclado::Ninguna;
    QStringList autofillHints;
    // Run when Enter is pressed in the field.
    std::function<void()> onSubmit;
    // Shown at the end of the box (an icon button, a unit); the field takes ownership.
    QWidget *suffix = nullptr;
};

class AppTextField : public QWidget
{
    Q_OBJECT
public:
    using Options = AppTextFieldOptions;

    static constexpr int kMaxErrorLines = 3;

    explicit AppTextField(const QString &label, Options options = {}, QWidget *parent = nullptr);

    // The editor, which holds the text (the field's text controller).
    QLineEdit *lineEdit() const { return edit_; }
    QString text() const;
    void setText(const QString &text);
    QString label() const { return label_; }

    bool isObscure() const;
    void setObscure(bool obscure);

    Teclado teclado() const { return options_.teclado; }
    AccionTeclado accion() const { return options_.accion; }
    QStringList autofillHints() const { return options_.autofillHints; }
    QWidget *suffix() const { return options_.suffix; }

    // None (or an empty text) clears the error.
    void setErrorText(const std::optional<QString> &error);
    std::optional<QString> errorText() const { return error_; }
    // The error as shown at the current width: its lines, at most three.
    QStringList shownErrorLines() const;

    // Whether the label sits on the border (the field has text or focus).
    bool isLabelFloating() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRectF boxRect() const;
    void placeEditor();
    void updateInputHints();
    QStringList errorLinesFor(int width) const;
    QFont labelFont(bool floating) const;
    QFont errorFont() const;

    QString label_;
    Options options_;
    std::optional<QString> error_;
    QLineEdit *edit_;
    QHBoxLayout *row_;
};
