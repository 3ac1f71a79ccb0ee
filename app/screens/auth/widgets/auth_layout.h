#pragma once
// The frame of the sign-in screens and the registration, always in the dark theme on the deep
// background. On a wide window (esEscritorio) the brand panel takes 5 parts of the width and the
// form pane 4; on a narrow one the form pane is alone, with the brand block above the content (when
// asked for) and the maker's mark below it. The form pane scrolls vertically, keeps a margin of 24
// and limits the content to 400 wide. The optional back bar carries only the back control, over
// the content; Esc does what it does.

#include <QWidget>

class CompanyTitle;
class NegocioBrand;
class QLabel;
class QScrollArea;
class QToolButton;

class AuthLayout : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kContentMaxWidth = 400;

    AuthLayout(QWidget *content, bool backBar, bool brand, QWidget *parent = nullptr);

    QWidget *content() const { return content_; }
    bool isWide() const { return wide_; }
    bool hasBrand() const { return brand_; }
    // The brand panel of wide windows (hidden on narrow ones).
    QWidget *brandPanel() const { return brandPanel_; }
    QScrollArea *formPane() const { return formPane_; }
    // The back control; nullptr without back bar.
    QToolButton *backButton() const { return back_; }

    // A screen title: white, 24.
    static QLabel *title(const QString &text, QWidget *parent = nullptr);
    // A secondary text in lavender.
    static QLabel *secondaryText(const QString &text, QWidget *parent = nullptr);

Q_SIGNALS:
    // The back control closed the page (it has left the navigator).
    void wentBack();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateArrangement();
    QWidget *makeBrandPanel();

    QWidget *content_;
    bool brand_;
    bool wide_ = false;
    QWidget *brandPanel_;
    QScrollArea *formPane_;
    NegocioBrand *narrowBrand_ = nullptr;
    QWidget *narrowBrandGap_ = nullptr;
    QWidget *narrowCompanyGap_;
    CompanyTitle *narrowCompany_;
    QToolButton *back_ = nullptr;
};
